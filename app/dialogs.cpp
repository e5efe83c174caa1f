/*
 * Implements the Dialogs interface with Qt message boxes, a small radio-button dialog and file
 * dialogs. Each one is shown modally through exec(), so every call returns only once the user has
 * answered. Both file dialogs share WithExtension, which makes the returned name end in the
 * format's extension. The base Dialogs::saveFileName returns an empty name, which stands for a
 * cancelled save. makeWidgetDialogs hands out the on-screen implementation.
 */
#include "app/dialogs.h"

#include "texts/texts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ovl {
namespace {

class WidgetDialogs : public Dialogs
{
public:
    void information(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok, parent);
        box.exec();
    }

    int chooseOption(QWidget *parent, const QString &title, const QString &instruction,
                     const QStringList &options, int preselected) override
    {
        // A dialog on the stack: the layouts, labels, radio buttons and button box are all created
        // with it as parent, so they go when it goes out of scope.
        QDialog dlg(parent, Qt::Dialog | Qt::WindowStaysOnTopHint);
        dlg.setWindowTitle(title);
        auto *layout = new QVBoxLayout(&dlg);
        auto *top = new QHBoxLayout;
        auto *icon = new QLabel(&dlg);
        icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
        top->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new QLabel(instruction, &dlg);
        text->setWordWrap(true);
        top->addWidget(text, 1);
        layout->addLayout(top);
        // The group makes the radio buttons exclusive. Each button's id is its option index, so
        // checkedId() yields the chosen index directly.
        QButtonGroup group(&dlg);
        for (int i = 0; i < options.size(); ++i) {
            auto *radio = new QRadioButton(options[i], &dlg);
            // A preselected value outside 0 to options.size()-1 leaves no button checked; if the
            // user then presses OK without picking one, checkedId() returns -1.
            radio->setChecked(i == preselected);
            group.addButton(radio, i);
            layout->addWidget(radio);
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        layout->addWidget(buttons);
        // Cancel, Escape and closing the window all end without Accepted and give -1.
        if (dlg.exec() != QDialog::Accepted)
            return -1;
        return group.checkedId();
    }

    Answer confirmYesNoCancel(QWidget *parent, const QString &text) override
    {
        // Cancel is the default button. Any result other than Yes or No, including closing the
        // box, maps to Cancel below.
        const auto b = QMessageBox::question(parent, QApplication::applicationName(), text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Cancel);
        if (b == QMessageBox::Yes)
            return Answer::Yes;
        if (b == QMessageBox::No)
            return Answer::No;
        return Answer::Cancel;
    }

    static QMessageBox::Icon boxIcon(TaskIcon icon)
    {
        switch (icon) {
        case TaskIcon::Warning: return QMessageBox::Warning;
        case TaskIcon::Error: return QMessageBox::Critical;
        case TaskIcon::Information: break;
        }
        return QMessageBox::Information;
    }

    // Returns the result of exec(), which is the standard button pressed; taskConfirm compares it
    // with Yes or Ok.
    static int runTask(QWidget *parent, TaskIcon icon, const QString &title, const QString &instruction,
                       const QString &content, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton dflt)
    {
        QMessageBox box(boxIcon(icon), title, instruction, buttons, parent);
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.setInformativeText(content);
        box.setDefaultButton(dflt);
        return box.exec();
    }

    void taskMessage(QWidget *parent, TaskIcon icon, const QString &title, const QString &instruction,
                     const QString &content) override
    {
        runTask(parent, icon, title, instruction, content, QMessageBox::Ok, QMessageBox::Ok);
    }

    bool taskConfirm(QWidget *parent, TaskIcon icon, const QString &title, const QString &instruction,
                     const QString &content, bool yesNo) override
    {
        // Yes/No defaults to Yes, while OK/Cancel defaults to Cancel.
        if (yesNo)
            return runTask(parent, icon, title, instruction, content, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Yes) == QMessageBox::Yes;
        return runTask(parent, icon, title, instruction, content, QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Cancel) == QMessageBox::Ok;
    }

    QString openFileName(QWidget *parent, const QString &filter, const QString &defaultSuffix,
                         const QString &initialFolder) override
    {
        QFileDialog dlg(parent, QString(), initialFolder, filter);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setDefaultSuffix(defaultSuffix);
        // An empty result stands for a cancelled dialog; WithExtension leaves it empty.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        // The suffix is appended only when the chosen name lacks it; for example, "crawl" with
        // suffix "db3" gives "crawl.db3".
        return WithExtension(dlg.selectedFiles().constFirst(), defaultSuffix);
    }
    QString saveFileName(QWidget *parent, const QString &title, const QString &filter, const QString &defaultSuffix,
                         const QString &initialFolder) override
    {
        QFileDialog dlg(parent, title, initialFolder, filter);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(defaultSuffix);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        return WithExtension(dlg.selectedFiles().constFirst(), defaultSuffix);
    }
};

} // namespace

QString WithExtension(const QString &file, const QString &extension)
{
    // Empty input is returned as it is, so an empty (cancelled) name stays empty and no extension
    // is added to nothing.
    if (file.isEmpty() || extension.isEmpty())
        return file;
    // Only the last path component is tested, so a dot in a folder name does not count:
    // "C:/a.db3/report" with "db3" becomes "C:/a.db3/report.db3".
    const QString name = QFileInfo(file).fileName();
    // "Crawl.DB3" with "db3" matches, since case is ignored, and is returned unchanged.
    // "list-3.524" with "csv" does not match and becomes "list-3.524.csv".
    if (name.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        return file;
    return file + QLatin1Char('.') + extension;
}

// A dialogs object without a save dialog of its own saves nothing.
QString Dialogs::saveFileName(QWidget *, const QString &, const QString &, const QString &, const QString &)
{
    return {};
}

std::unique_ptr<Dialogs> makeWidgetDialogs()
{
    return std::make_unique<WidgetDialogs>();
}

} // namespace ovl
