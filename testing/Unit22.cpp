#include "testing/Unit22.h"
#include "ui_Unit22.h"
#include "exchange/QuestionExchange.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBoxes.h"
#include "testing/CourseDatabase.h"
#include <QAction>
#include <QFileInfo>

namespace {
const QString kQuestionFilters = QStringLiteral("Вопросы Moodle (*.gift *.txt *.xml);;GIFT (*.gift *.txt);;Moodle XML (*.xml)");
// How many skipped questions the report box names.
constexpr int kSkippedShown = 10;
}

TForm22::TForm22() : ui_(std::make_unique<Ui::TForm22>())
{
    ui_->setupUi(this);
    setWindowTitle(QStringLiteral("Тестовая база"));
    setBorder(Border::FixedDialog, QSize(932, 569));

    const QuestionEditorData data = openQuestionEditorData(this);
    ADOConnection1 = data.connection;
    ADOTable1 = data.questions;
    ui_->DBGrid1->setDataset(ADOTable1);
    ui_->DBGrid1->setColumns(ADOTable1->fields());  // the counter column is read-only
    ui_->DBNavigator1->setDataset(ADOTable1);
    ui_->DBNavigator1->setButtonCount(9);

    auto* importAction = new QAction(QStringLiteral("Импорт вопросов…"), ui_->DBGrid1);
    auto* exportAction = new QAction(QStringLiteral("Экспорт вопросов…"), ui_->DBGrid1);
    connect(importAction, &QAction::triggered, this, handler(this, &TForm22::ImportQuestionsClick));
    auto* replaceAction = new QAction(QStringLiteral("Заменить банк вопросов…"), ui_->DBGrid1);
    connect(exportAction, &QAction::triggered, this, handler(this, &TForm22::ExportQuestionsClick));
    connect(replaceAction, &QAction::triggered, this, handler(this, &TForm22::ReplaceBankClick));
    ui_->DBGrid1->addActions({importAction, exportAction, replaceAction});
    ui_->DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

TForm22::~TForm22() = default;

void TForm22::FormClose() {}

void TForm22::ImportQuestionsClick()
{
    const QString path = chooseFile(this, FileChoice::Open, QStringLiteral("Импорт вопросов"), kQuestionFilters);
    if (path.isEmpty())
        return;
    // A question still being typed is stored first, as leaving its row would.
    ADOTable1->checkBrowseMode();
    const ImportReport report = importQuestions(*ADOConnection1, path);
    if (!report.imported.isEmpty()) {
        // Read again, so the new questions show at once.
        ADOTable1->close();
        ADOTable1->open();
        ADOTable1->last();
    }
    showPlainMessage(report.text(kSkippedShown, false));
}

void TForm22::ExportQuestionsClick()
{
    const QString path = chooseFile(this, FileChoice::Save, QStringLiteral("Экспорт вопросов"),
                                    QStringLiteral("GIFT (*.gift *.txt);;Moodle XML (*.xml)"));
    if (path.isEmpty())
        return;
    ADOTable1->checkBrowseMode();
    showPlainMessage(exportQuestions(*ADOConnection1, path).report);
}

void TForm22::ReplaceBankClick()
{
    const QString path = chooseFile(this, FileChoice::Open, QStringLiteral("Заменить банк вопросов"), kQuestionFilters);
    if (path.isEmpty())
        return;
    ImportReport report = readReplacementFile(path);
    if (report.refused()) {
        showPlainMessage(report.text(kSkippedShown, false));
        return;
    }
    // A question still being typed is stored first, as leaving its row
    // would; the count asked about is then the bank's own.
    ADOTable1->checkBrowseMode();
    const int fitting = int(report.imported.size());
    const QString question =
        QStringLiteral("Заменить банк вопросов вопросами из файла «%1»?\n\n"
                       "Сейчас в банке вопросов: %2. Их место займут вопросы из файла: %3, с кодами от 1 до %3; "
                       "пропущено: %4.\nРезультаты тестов останутся.")
            .arg(QFileInfo(path).fileName())
            .arg(readBank(*ADOConnection1).size())
            .arg(fitting)
            .arg(report.skipped.size());
    // More fit than a test can draw from: say which are asked.
    const QString asked = fitting > kTestCodes
                              ? QStringLiteral("\nТест задаёт только вопросы с кодами от 1 до %1.").arg(kTestCodes)
                              : QString();
    if (!confirmCommand(this, question + asked))
        return;
    replaceBank(*ADOConnection1, report);
    // Read again, so the new bank shows at once.
    ADOTable1->close();
    ADOTable1->open();
    ADOTable1->first();
    showPlainMessage(report.text(kSkippedShown, false));
}
