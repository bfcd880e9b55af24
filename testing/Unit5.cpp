#include "testing/Unit5.h"
#include "ui_Unit5.h"
#include "platform/db/Dataset.h"
#include "platform/db/JudgingServer.h"
#include "platform/ui/Guard.h"
#include "platform/ui/LabelFit.h"
#include "platform/ui/MessageBoxes.h"
#include "shell/ScreenRegistry.h"
#include "shell/Unit1.h"
#include "testing/Logins.h"
#include "testing/Unit12.h"
#include "testing/Unit13.h"

TForm5::TForm5() : ui_(std::make_unique<Ui::TForm5>())
{
    ui_->setupUi(this);
    setBorder(Border::ToolWindow, QSize(393, 435));
    setPlacement(Placement::CentreOnEveryShow);
    for (QLabel* title : {ui_->Label1, ui_->Label2})
        widenToText(title);
    connect(ui_->Label4, &MenuLabel::clicked, this, handler(this, &TForm5::Label4Click));
    connect(ui_->Label5, &MenuLabel::clicked, this, handler(this, &TForm5::Label5Click));
}

TForm5::~TForm5() = default;

void TForm5::FormShow()
{
    ui_->Login->clear();
    ui_->Password->clear();
}

void TForm5::FormClose()
{
    showScreen(screens().Form1);
}

void TForm5::Label5Click()
{
    showScreen(screens().Form12);
}

void TForm5::Label4Click()
{
    const QString login = ui_->Login->text();
    const QString password = ui_->Password->text();
    bool loginFound = false;
    bool passwordRight = false;
    const Dataset& users = *screens().Form12->users();
    if (JudgingServer* server = judgingServer(users)) {
        // On a lab's workstation the server compares: no password is read.
        const JudgingServer::SignIn verdict = server->signIn(login, password);
        loginFound = verdict != JudgingServer::SignIn::NotFound;
        passwordRight = verdict == JudgingServer::SignIn::Accepted;
    } else {
        // Sign-in sees the users the registration screen read at start and
        // the ones it registered since.
        // Its rows do not change within the click: the login is looked up once.
        const QVariantList user = users.lookup("Login", login, QStringList{"Login", "Password"});
        loginFound = !user.isEmpty() && exactlyEquals(user[0], login);
        passwordRight = loginFound && exactlyEquals(user[1], password);
    }

    if (loginFound && passwordRight)
        openTestingScreen(login);
    if (!loginFound)
        showPlainMessage(QStringLiteral("Пользователя с таким логином не существует!"));
    if (loginFound && !passwordRight)
        showPlainMessage(QStringLiteral("Вы ввели неверный пароль!"));
}

void TForm5::openTestingScreen(const QString& login)
{
    // A failure to connect ends the sign-in here: no testing screen opens.
    auto created = std::make_unique<TForm13>();
    TForm13* testing = created.get();
    registerTestingScreen(std::move(created));
    // The login is in place before anything can run the screen's first step,
    // even an error box of its creation handler.
    testing->setSignedInLogin(login);
    guarded([testing] { testing->FormCreate(); });
    testing->setWindowTitle(login == kAdministratorLogin
                                ? QStringLiteral("Вы вошли в систему под Администратором")
                                : QStringLiteral("Тестируется пользователь - ") + login);
    hideScreen(this);
    showScreen(testing);
}
