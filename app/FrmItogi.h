#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The teacher's results viewer: a plain view of the whole text of the results
// file, which can be read, selected and copied but not changed. The main
// window reads the file and shows a new viewer on every Open; the text is in
// the box from the viewer's first show on.
class FrmItogi : public QDialog {
    Q_OBJECT

public:
    explicit FrmItogi(const QString &text, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CmdExit_Click();

    QString m_text; // until the first show; null once it is in the box
    QPlainTextEdit *m_txtBox = nullptr;
    QPushButton *m_cmdExit = nullptr;
};
