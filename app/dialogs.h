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

    enum class TaskIcon { Information, Warning, Error };
    // A task dialog centred on parent and kept on top: title, instruction and
    // content text, the icon, and OK alone.
    virtual void taskMessage(QWidget *parent, TaskIcon icon, const QString &title, const QString &instruction,
                             const QString &content) = 0;
    // The same with OK and Cancel (yesNo false) or Yes and No (yesNo true); true only
    // for OK or Yes, closing the dialog counts as the other button.
    virtual bool taskConfirm(QWidget *parent, TaskIcon icon, const QString &title, const QString &instruction,
                             const QString &content, bool yesNo) = 0;
    // The open-file dialog: the chosen existing file, or empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &filter, const QString &defaultSuffix,
                                 const QString &initialFolder) = 0;
    // The save-file dialog: the chosen file name, or empty when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &filter,
                                 const QString &defaultSuffix, const QString &initialFolder);
};

// `file` ending in ".extension" (any case): a name such as "URL-Liste-3.524_17-12-2026"
// has a dot but not the format's extension, so the extension is added.
QString WithExtension(const QString &file, const QString &extension);

// The dialogs on screen (message boxes and a small radio-button dialog).
std::unique_ptr<Dialogs> makeWidgetDialogs();

} // namespace ovl
