#pragma once

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class ResultsLog;

// The teacher's results viewer: the whole text of the results file, which can
// be read, selected and copied but not changed. It exists only while it is
// shown: every Open reads the file again and builds the window anew.
class FrmItogi : public QDialog {
    Q_OBJECT

public:
    using Warn = std::function<void(const QString &message)>;

    explicit FrmItogi(const QString &text, QWidget *parent = nullptr);

    // Open (the title page's "Результаты"): reads the whole file, shows the
    // viewer modally over `parent` and returns once it has been closed and
    // destroyed. A missing file shows an empty text. When the file cannot be
    // read, `warn` gets the message and no viewer opens.
    static void showResults(QWidget *parent, const ResultsLog &log, const Warn &warn);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CmdExit_Click();

    QPlainTextEdit *TxtBox = nullptr;
    QPushButton *CmdExit = nullptr;
};
