#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The teacher's results viewer: a plain view of the whole text of the results
// file, which can be read, selected and copied but not changed. The main
// window reads the file and shows a new viewer on every Open.
class FrmItogi : public QDialog {
    Q_OBJECT

public:
    explicit FrmItogi(const QString &text, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CmdExit_Click();

    QPlainTextEdit *m_txtBox = nullptr;
    QPushButton *m_cmdExit = nullptr;
};
