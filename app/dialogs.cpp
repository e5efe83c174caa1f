#include "app/dialogs.h"

#include "texts/texts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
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
        QButtonGroup group(&dlg);
        for (int i = 0; i < options.size(); ++i) {
            auto *radio = new QRadioButton(options[i], &dlg);
            radio->setChecked(i == preselected);
            group.addButton(radio, i);
            layout->addWidget(radio);
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        layout->addWidget(buttons);
        if (dlg.exec() != QDialog::Accepted)
            return -1;
        return group.checkedId();
    }

    Answer confirmYesNoCancel(QWidget *parent, const QString &text) override
    {
        const auto b = QMessageBox::question(parent, QApplication::applicationName(), text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Cancel);
        if (b == QMessageBox::Yes)
            return Answer::Yes;
        if (b == QMessageBox::No)
            return Answer::No;
        return Answer::Cancel;
    }
};

} // namespace

std::unique_ptr<Dialogs> makeWidgetDialogs()
{
    return std::make_unique<WidgetDialogs>();
}

} // namespace ovl
