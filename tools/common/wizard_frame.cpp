/*
 * Builds the wizard dialog: a grid of step markers and captions, a header, a stack of pages and a
 * bottom bar. showPage and applyFrameLanguage fill these from the outline. applyFrameLanguage
 * switches the global text table first and then reads every caption from it. Selection commands
 * become QActions kept index for index with their commands, so their captions follow the language.
 * Closing runs through cancelClicked, reject and closeEvent, which share m_closing and
 * m_closeWhenDone. The free helpers apply a command to the rows of a check list, build such lists
 * and show a text file read-only.
 */
#include "tools/common/wizard_frame.h"

#include "settings/app_settings.h"
#include "tools/common/online_help.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace ovl::tools {

using texts::text;

// List 0 holds the URL commands and list 1 the MIME type commands. The first three of each list
// have no needle, so addSelectionMenu's default separatorAfter of 3 puts a separator between the
// whole-list commands and the kind commands.
const std::vector<SelectionCommand> kUrlAndMimeSelectionCommands = {
    {"acSelectURLsAll", TextId::txtSelectAll_2, 0, nullptr, CheckEffect::Check},
    {"acInvertSelectionURLs", TextId::txtInvertSelection_2, 0, nullptr, CheckEffect::Invert},
    {"acDeselectURLsAll", TextId::txtDeselectAll_2, 0, nullptr, CheckEffect::Uncheck},
    {"acSelectAllImagesUrl", TextId::txtSelectAllImages, 0, "image", CheckEffect::Check},
    {"acDeselectAllImagesURL", TextId::txtDeselectAllImages, 0, "image", CheckEffect::Uncheck},
    {"acSelectAllHTMLURLs", TextId::txtSelectAllHTMLURLS, 0, "html", CheckEffect::Check},
    {"acDeselectAllhtmlURls", TextId::txtDeselectAllHTMLURLS, 0, "html", CheckEffect::Uncheck},
    {"acSelectMimeTypesAll", TextId::txtSelectAll_3, 1, nullptr, CheckEffect::Check},
    {"acInvertSelectionMimeTypes", TextId::txtInvertSelection_3, 1, nullptr, CheckEffect::Invert},
    {"acDeselectMimeTypesAll", TextId::txtDeselectAll_3, 1, nullptr, CheckEffect::Uncheck},
    {"acSelectAllImageMimeTypes", TextId::txtSelectAllImageMimeTypes, 1, "image", CheckEffect::Check},
    {"acDeselectAllImageMimeTypes", TextId::txtDeselectAllImageMimeTypes, 1, "image", CheckEffect::Uncheck},
    {"acSelectAllHtmlMimeTypes", TextId::txtSelectAllHTMLMimeTypes, 1, "html", CheckEffect::Check},
    {"acDeselectAllHTMLMimeTypes", TextId::txtDeselectAllHTMLMimeTypes, 1, "html", CheckEffect::Uncheck},
};

// Only A to Z are lowered, so "Image/PNG" becomes "image/png" and holds "image". Non-ASCII
// capitals stay as they are, and a needle that holds an ASCII capital can never match.
bool KindMatches(const QString &text, const char *needle)
{
    QString lower = text;
    for (QChar &ch : lower)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + 32);
    return lower.contains(QLatin1String(needle));
}

namespace {

// Invert tests only for Qt::Checked, so a partially checked row counts as unchecked and becomes
// checked.
Qt::CheckState applied(Qt::CheckState now, CheckEffect effect)
{
    const bool checked = now == Qt::Checked;
    const bool want = effect == CheckEffect::Check ? true : effect == CheckEffect::Uncheck ? false : !checked;
    return want ? Qt::Checked : Qt::Unchecked;
}

} // namespace

void ApplySelection(QTreeWidget *list, int kindColumn, const SelectionCommand &command,
                    bool (*matches)(const QString &, const char *))
{
    // Repaints are held off for the loop, so a long list is redrawn once at the end and not once
    // per row.
    list->setUpdatesEnabled(false);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        // A null needle applies the command to every row without calling matches.
        if (!command.needle || matches(item->text(kindColumn), command.needle))
            item->setCheckState(0, applied(item->checkState(0), command.effect));
    }
    list->setUpdatesEnabled(true);
}

void ApplySelection(QListWidget *list, const SelectionCommand &command, bool (*matches)(const QString &, const char *))
{
    list->setUpdatesEnabled(false);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (!command.needle || matches(item->text(), command.needle))
            item->setCheckState(applied(item->checkState(), command.effect));
    }
    list->setUpdatesEnabled(true);
}

void ShowTextFileWindow(QWidget *parent, const QString &title, const QString &path)
{
    QFile f(path);
    // On a read failure the error shows in a message box with the path, and no text window opens.
    if (!f.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(parent, title, path + QStringLiteral(": ") + f.errorString());
        return;
    }
    QString content = QString::fromUtf8(f.readAll());
    // A leading byte order mark is dropped so it does not show as the first character.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    // CRLF is replaced before any lone CR, so "a\r\nb\rc" gives three lines with no empty line
    // between a and b.
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The dialog lives on the stack and owns its children; exec blocks until Close or the close
    // box.
    QDialog d(parent);
    d.setWindowTitle(title);
    d.resize(760, 520);
    auto *edit = new QPlainTextEdit(&d);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setPlainText(content);
    auto *close = new QPushButton(text(TextId::txtClose), &d);
    QObject::connect(close, &QPushButton::clicked, &d, &QDialog::accept);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(edit);
    l->addWidget(close, 0, Qt::AlignRight);
    d.exec();
}

WizardFrame::WizardFrame(WizardOutline outline, QWidget *parent) : QDialog(parent), m_outline(std::move(outline))
{
    // The defaults use message boxes and the desktop's URL handler; the members are public, so
    // they can be replaced after construction.
    confirm = [](QWidget *p, const QString &t) {
        return QMessageBox::question(p, QString(), t, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    error = [](QWidget *p, const QString &t) { QMessageBox::critical(p, QString(), t); };
    openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };

    setModal(true);
    resize(815, 490);
    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);

    // Navigation: one marker and caption per step.
    auto *nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("pNavigation"));
    nav->setFixedWidth(200);
    auto *navLayout = new QGridLayout(nav);
    // There is one navigation row per step caption. The captions stay empty until
    // applyFrameLanguage or setStepCaption fills them.
    const int steps = int(m_outline.stepCaptions.size());
    for (int i = 0; i < steps; ++i) {
        auto *marker = new QLabel(nav);
        marker->setFixedSize(15, 15);
        marker->setFrameShape(QFrame::Box);
        auto *label = new QLabel(nav);
        // A step without an indent entry gets 0. The marker goes in column 0 or 1 and the caption
        // always in column 2, so an indent of 1 shifts the marker right.
        const int indent = i < int(m_outline.stepIndent.size()) ? m_outline.stepIndent[size_t(i)] : 0;
        navLayout->addWidget(marker, i, indent);
        navLayout->addWidget(label, i, 2);
        navMarkers << marker;
        navLabels << label;
    }
    // Column 0 keeps its width even when every marker is indented, so indented markers always
    // stand to the right of unindented ones.
    navLayout->setColumnMinimumWidth(0, 15);
    // The stretch row after the last step keeps the steps at the top.
    navLayout->setRowStretch(steps, 1);
    body->addWidget(nav);

    auto *right = new QVBoxLayout;
    body->addLayout(right, 1);
    pHeader = new QWidget(this);
    pHeader->setObjectName(QStringLiteral("pHeader"));
    auto *hl = new QVBoxLayout(pHeader);
    lblTitle = new QLabel(pHeader);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblSubTitle = new QLabel(pHeader);
    hl->addWidget(lblTitle);
    hl->addWidget(lblSubTitle);
    right->addWidget(pHeader);
    m_pager = new QStackedWidget(this);
    right->addWidget(m_pager, 1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    root->addWidget(line);
    auto *bottom = new QHBoxLayout;
    auto small = [this](const char *name, const QString &caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        return b;
    };
    btnGerman = small("btnGerman", QStringLiteral("DE"));
    btnGerman->setCheckable(true);
    btnEnglish = small("btnEnglish", QStringLiteral("EN"));
    btnEnglish->setCheckable(true);
    btnHelp = small("btnHelp", QStringLiteral("?"));
    btnBack = new QPushButton(this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off on all three buttons, Enter always presses Next, whichever button has
    // focus.
    for (QPushButton *b : {btnBack, btnNext, btnCancel})
        b->setAutoDefault(false);
    btnNext->setDefault(true);
    bottom->addWidget(btnGerman);
    bottom->addWidget(btnEnglish);
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(btnBack);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);
    connect(btnHelp, &QToolButton::clicked, this, [this] { helpClicked(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { nextClicked(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { backClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelClicked(); });
    // The language buttons go through the wizard's SetLanguage, which applies the frame's texts
    // and then its own.
    connect(btnGerman, &QToolButton::clicked, this, [this] { SetLanguage(lIdGerman); });
    connect(btnEnglish, &QToolButton::clicked, this, [this] { SetLanguage(lIdEnglish); });
}

WizardFrame::~WizardFrame() = default;

int WizardFrame::currentPage() const
{
    return m_pager->currentIndex();
}

TLanguageID WizardFrame::language() const
{
    // This reads only the German button: before any language is applied, neither button is
    // checked, and the result is English.
    return btnGerman->isChecked() ? lIdGerman : lIdEnglish;
}

void WizardFrame::addPage(QWidget *page)
{
    m_pager->addWidget(page);
}

void WizardFrame::showPage(int page)
{
    m_pager->setCurrentIndex(page);
    const int last = m_pager->count() - 1;
    // The header is hidden on the first and the last page; with five pages it shows on pages 1 to
    // 3.
    pHeader->setVisible(page > 0 && page < last);
    // A page without an entry in stepOfPage marks the step of its own number. With stepOfPage
    // {0,1,1,2}, pages 1 and 2 both mark step 1. A step with no marker leaves all markers white.
    const int step = page < int(m_outline.stepOfPage.size()) ? m_outline.stepOfPage[size_t(page)] : page;
    for (int i = 0; i < navMarkers.size(); ++i) {
        navMarkers[i]->setStyleSheet(i == step ? QStringLiteral("background-color: #ff7200;")
                                               : QStringLiteral("background-color: #ffffff;"));
        QFont f = navLabels[i]->font();
        f.setBold(i == step);
        navLabels[i]->setFont(f);
    }
    // A page without a title entry keeps the header text of the page shown before it.
    if (page < int(m_outline.pageTitles.size())) {
        lblTitle->setText(text(m_outline.pageTitles[size_t(page)].first));
        lblSubTitle->setText(text(m_outline.pageTitles[size_t(page)].second));
    }
    btnCancel->setText(text(page == last ? TextId::txtClose : TextId::txtCancel));
    // The signal comes after the marker, header and Cancel caption are set, so a handler sees the
    // page complete.
    emit pageChanged(page);
}

void WizardFrame::showButtons(bool back, bool next)
{
    btnBack->setVisible(back);
    btnNext->setVisible(next);
}

TLanguageID WizardFrame::applyFrameLanguage(int languageId)
{
    // Any id other than German is taken as English.
    const TLanguageID language = languageId == lIdGerman ? lIdGerman : lIdEnglish;
    // ApplicationSettings may be null, in which case only the frame switches language.
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = language;
    btnGerman->setChecked(language == lIdGerman);
    btnEnglish->setChecked(language == lIdEnglish);
    // The global table is switched before any text() call below, so every caption read afterwards
    // is already in the new language.
    ApplyLanguageTexts(language);
    // The loop is bounded by both lists, so a caption without a label, or a label without a
    // caption, is skipped.
    for (int i = 0; i < navLabels.size() && i < int(m_outline.stepCaptions.size()); ++i)
        navLabels[i]->setText(text(m_outline.stepCaptions[size_t(i)]));
    const int page = currentPage();
    if (page >= 0 && page < int(m_outline.pageTitles.size())) {
        lblTitle->setText(text(m_outline.pageTitles[size_t(page)].first));
        lblSubTitle->setText(text(m_outline.pageTitles[size_t(page)].second));
    }
    btnNext->setText(text(TextId::txtNext));
    btnBack->setText(text(TextId::txtBack));
    btnCancel->setText(text(page == m_pager->count() - 1 ? TextId::txtClose : TextId::txtCancel));
    // Action i belongs to command i, because createSelectionCommands builds both in one loop.
    for (int i = 0; i < m_actions.size(); ++i)
        m_actions[i]->setText(text(m_commands[size_t(i)].caption));
    return language;
}

void WizardFrame::setStepCaption(int step, const QString &caption)
{
    if (step >= 0 && step < navLabels.size())
        navLabels[step]->setText(caption);
}

void WizardFrame::setStepCaption(int step, TextId caption, TextId detail)
{
    setStepCaption(step, text(caption) + QStringLiteral("\n(") + text(detail) + QLatin1Char(')'));
}

void WizardFrame::showCancelling(std::initializer_list<QLabel *> labels)
{
    for (QLabel *l : labels)
        l->setText(text(TextId::txtCancelling));
}

void WizardFrame::createSelectionCommands(const std::vector<SelectionCommand> &commands,
                                          std::function<void(const SelectionCommand &)> run)
{
    // Each action's handler captures only its index and reads m_commands[i] when triggered, so run
    // always gets the stored copy.
    m_commands = commands;
    for (size_t i = 0; i < m_commands.size(); ++i) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(m_commands[i].name));
        connect(a, &QAction::triggered, this, [this, i, run] { run(m_commands[i]); });
        m_actions << a;
    }
}

// n counts only the commands of listKind, and a separator goes before the command at position
// separatorAfter within that list. With 3, it goes after the third command; with a value at or
// past the list's command count, no separator appears.
void WizardFrame::addSelectionMenu(QWidget *list, int listKind, int separatorAfter)
{
    int n = 0;
    for (size_t i = 0; i < m_commands.size(); ++i) {
        if (m_commands[i].list != listKind)
            continue;
        if (n++ == separatorAfter) {
            auto *sep = new QAction(list);
            sep->setSeparator(true);
            list->addAction(sep);
        }
        list->addAction(m_actions[int(i)]);
    }
}

// This is a linear search by object name and returns nullptr for an unknown name.
QAction *WizardFrame::selectionAction(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void WizardFrame::helpClicked()
{
    // There is no call when helpBase is blank, which gives an empty address, or when openUrl has
    // been cleared.
    const QString address = ToolHelpAddress(helpBase, language());
    if (!address.isEmpty() && openUrl)
        openUrl(address);
}

QLabel *WizardFrame::addTextPage(const char *name)
{
    // The page has no parent until addPage puts it into the stacked widget, which then owns it.
    auto *page = new QWidget;
    auto *label = new QLabel(page);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    auto *l = new QVBoxLayout(page);
    l->addWidget(label, 0, Qt::AlignTop);
    l->addStretch(1);
    addPage(page);
    return label;
}

void WizardFrame::addSummaryPage(QLabel *&description, QGroupBox *&box,
                                 std::initializer_list<std::pair<QLabel **, const char *>> lines)
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    description = new QLabel(page);
    description->setObjectName(QStringLiteral("lblSummaryListDescription"));
    description->setWordWrap(true);
    box = new QGroupBox(page);
    auto *g = new QVBoxLayout(box);
    // Each summary line gets 12 pixels of space above it, and each line is named so the wizard can
    // find it.
    for (const auto &[line, name] : lines) {
        *line = new QLabel(box);
        (*line)->setObjectName(QString::fromLatin1(name));
        (*line)->setWordWrap(true);
        g->addSpacing(12);
        g->addWidget(*line);
    }
    l->addWidget(description);
    l->addWidget(box);
    l->addStretch(1);
    addPage(page);
}

QPlainTextEdit *WizardFrame::addDonePage(QLabel *&text, const char *textName,
                                         std::initializer_list<QPushButton **> buttons)
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    text = new QLabel(page);
    text->setObjectName(QString::fromLatin1(textName));
    auto *memo = new QPlainTextEdit(page);
    memo->setObjectName(QStringLiteral("memoSummary"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *bar = new QHBoxLayout;
    // The buttons are created without captions; the wizard names them in its own language texts.
    for (QPushButton **button : buttons) {
        *button = new QPushButton(page);
        bar->addWidget(*button);
    }
    bar->addStretch(1);
    l->addWidget(text);
    l->addWidget(memo, 1);
    l->addLayout(bar);
    addPage(page);
    return memo;
}

QTreeWidget *CheckList(QWidget *parent, const QList<int> &widths)
{
    auto *list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column count follows the widths given; check states are left to the code that adds the
    // rows.
    list->setColumnCount(int(widths.size()));
    list->header()->setSectionsClickable(false);
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
    return list;
}

void WizardFrame::closeNow()
{
    // Once m_closing is set, closeEvent accepts even while a job still works, so this close is
    // never turned back.
    m_closing = true;
    QDialog::reject();
}

void WizardFrame::cancelClicked()
{
    // When idle, Cancel and Escape close at once.
    if (!isWorking()) {
        closeNow();
        return;
    }
    // The job stops; the window closes when it has ended, its files complete by then.
    if (askCancelWork())
        m_closeWhenDone = true;
}

void WizardFrame::reject()
{
    // Escape reaches reject, so routing it here keeps a working job from being left by simply
    // closing the dialog.
    cancelClicked();
}

void WizardFrame::closeEvent(QCloseEvent *event)
{
    // When nothing works, or closeNow runs, the close goes ahead.
    if (m_closing || !isWorking()) {
        event->accept();
        return;
    }
    // The close box lets the work end as it would, then the window closes.
    m_closeWhenDone = true;
    event->ignore();
}

} // namespace ovl::tools
