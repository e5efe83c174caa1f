#pragma once
// The questions and messages the main window puts to the user, behind one small
// interface so that a test can answer them without a screen.
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace ovl {

class Dialogs
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Dialogs() = default;
    // An information message with an OK button.
    virtual void information(QWidget *parent, const QString &text) = 0;
    // A task dialog with one radio button per option and OK / Cancel, with the
    // question icon. Returns the index of the chosen option, or -1 unless it ends with OK.
    virtual int chooseOption(QWidget *parent, const QString &title, const QString &instruction,
                             const QStringList &options, int preselected) = 0;
    // A confirmation with Yes, No and Cancel; closing the box counts as Cancel.
    virtual Answer confirmYesNoCancel(QWidget *parent, const QString &text) = 0;
};

// The dialogs on screen (message boxes and a small radio-button dialog).
std::unique_ptr<Dialogs> makeWidgetDialogs();

} // namespace ovl
