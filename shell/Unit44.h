/*
 * Declares the presentations screen, with one public handler per button and an override of
 * Screen's FormClose.
 */
#pragma once
// The presentations screen: eight buttons, each opening one presentation.
#include "platform/ui/Screen.h"
#include <memory>

namespace Ui { class TPresent; }

class TPresent : public Screen {
    Q_OBJECT
public:
    TPresent();
    ~TPresent() override;
    Ui::TPresent& ui() { return *ui_; }

    // Named after their buttons; there is no BitBtn6.
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();

protected:
    void FormClose() override;

private:
    std::unique_ptr<Ui::TPresent> ui_;
};
