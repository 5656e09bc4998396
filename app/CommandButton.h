#pragma once

#include <QKeyEvent>
#include <QPushButton>

// A push button of the windows. Enter and Return press it while it has the
// focus, as Space does; it is never a default button, so Enter elsewhere in
// its window presses nothing.
class CommandButton : public QPushButton
{
public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr)
        : QPushButton(caption, parent)
    {
        setAutoDefault(false);
        setDefault(false);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            if (!event->isAutoRepeat()) // one press, one click
                click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};
