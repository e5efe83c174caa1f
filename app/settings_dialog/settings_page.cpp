/*
 * Builds the widget of one settings page from its PageSpec and moves values between that widget
 * and a settings object. The constructor makes a title, an optional picture, a description and one
 * control per field, grouped into form boxes or into one grid, and keeps each control and label at
 * its field's index. load copies values in through setFieldFrom and setFieldValue, save copies
 * them back, validate runs each field's check, defaults applies each field's Def rule, and
 * applyEnableRules disables controls whose enabling box is off. Texts are set only by retranslate.
 */
#include "app/settings_dialog/settings_page.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QUrl>
#include <QValidator>
#include <QGridLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace ovl::settings_dialog {

namespace {

// kNoText yields an empty string without a lookup.
QString tx(TextId id)
{
    return id == kNoText ? QString() : texts::text(id);
}

// The list of texts with its insert line and add button.
class ListEditor : public QWidget
{
public:
    explicit ListEditor(QWidget *parent) : QWidget(parent)
    {
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        auto *h = new QHBoxLayout;
        insertLine = new QLineEdit(this);
        insertLine->setObjectName(QStringLiteral("edInsertLine"));
        add = new QPushButton(QStringLiteral("+"), this);
        add->setObjectName(QStringLiteral("btnAddEntry"));
        add->setFixedWidth(30);
        h->addWidget(insertLine);
        h->addWidget(add);
        v->addLayout(h);
        list = new QListWidget(this);
        v->addWidget(list, 1);
    }
    QLineEdit *insertLine;
    QPushButton *add;
    QListWidget *list;
};

// Takes only the characters of a set, and at most a number of them; a longer text put
// in by loading stays until the user shortens it.
class TypeableValidator : public QValidator
{
public:
    TypeableValidator(QString chars, int max, QObject *parent)
        : QValidator(parent), m_chars(std::move(chars)), m_max(max) {}
    // Returns Invalid, not Intermediate, so the keystroke is refused outright. A max of 0 or less
    // sets no length limit and an empty set allows any character; with digits as the set and 5 as
    // the max, "12a" and "123456" are both refused.
    State validate(QString &input, int &) const override
    {
        if (m_max > 0 && input.size() > m_max)
            return Invalid;
        if (!m_chars.isEmpty())
            for (const QChar c : input)
                if (!m_chars.contains(c))
                    return Invalid;
        return Acceptable;
    }

private:
    QString m_chars;
    int m_max;
};

// Unit is appended after a space and later removed again through cleanText in save; the declared
// range is kept only as text, for example "1..100", in a widget property.
QSpinBox *makeSpin(QWidget *parent, const Field &f)
{
    auto *sb = new QSpinBox(parent);
    // The declared range is shown, never enforced: values outside it pass unchanged.
    sb->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Text that does not form a number goes back to the last good value when the box loses focus.
    sb->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    sb->setKeyboardTracking(true);
    sb->setMinimumWidth(120);
    if (f.ranged)
        sb->setProperty("declaredRange", QStringLiteral("%1..%2").arg(f.lo).arg(f.hi));
    if (!f.unit.isEmpty())
        sb->setSuffix(QLatin1Char(' ') + f.unit);
    return sb;
}

} // namespace

// Reads a spin box's text: blank gives 0, a number gives itself, and anything else gives the
// range's low end or 0. Example: " 42 " gives 42; "abc" gives 5 for a field ranged 5..60.
int spinValue(const QString &text, const Field &f)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok)
        return v;
    return f.ranged ? f.lo : 0;
}

// Rejects the C0 control characters (tab, CR and LF among them), DEL and the Unicode line and
// paragraph separators; an empty result means the text passes.
QString checkUserAgent(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return texts::text(TextId::txtTheUserAgentMayNotContainLineBreaksOrCon);
    return {};
}

QString checkServiceURL(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QUrl u(t, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return texts::text(TextId::txtThisIsNoValidWebAddressHttpOrHttps);
    return {};
}

SettingsPage::SettingsPage(const PageSpec &spec, QWidget *parent) : QWidget(parent), m_spec(spec)
{
    setObjectName(QString::fromLatin1(spec.name));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The page scrolls when its fields are taller than the dialog; widgetResizable makes the body
    // follow the scroll area's width.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    auto *v = new QVBoxLayout(body);

    m_title = new QLabel(body);
    QFont f = m_title->font();
    // 1.6 times the default size; the title's text comes from setTitle, not from retranslate.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    m_title->setFont(f);
    if (m_spec.picture) {
        auto *row = new QHBoxLayout;
        row->addWidget(m_title, 1);
        auto *pic = new QLabel(body);
        pic->setObjectName(QStringLiteral("pagePicture"));
        pic->setPixmap(m_spec.picture());
        row->addWidget(pic, 0, Qt::AlignRight | Qt::AlignTop);
        v->addLayout(row);
    } else {
        v->addWidget(m_title);
    }
    m_description = new QLabel(body);
    m_description->setWordWrap(true);
    v->addWidget(m_description);

    QFormLayout *form = nullptr;
    QGridLayout *grid = nullptr;
    QButtonGroup *options = nullptr;
    // The first field always opens a holder because form is still null, so this start value only
    // has to differ from nothing yet seen.
    TextId currentGroup = static_cast<TextId>(-2);
    QString currentTitle;
    bool stretchLast = false;
    // Grid pages put every field in one group box titled by the first field's group; a field goes
    // to cell (row + 1, col + 1), since row 0 holds the heads and column 0 the row captions.
    if (!m_spec.gridHeads.isEmpty()) {
        // One group box holding a grid: the fixed heads on top, the row captions left.
        auto *box = new QGroupBox(body);
        m_groups.emplace_back(m_spec.fields.empty() ? kNoText : m_spec.fields.front().group, box);
        grid = new QGridLayout(box);
        for (qsizetype c = 0; c < m_spec.gridHeads.size(); ++c) {
            auto *head = new QLabel(m_spec.gridHeads[c], box);
            QFont bold = head->font();
            bold.setBold(true);
            head->setFont(bold);
            grid->addWidget(head, 0, static_cast<int>(c) + 1, Qt::AlignCenter);
        }
        for (size_t r = 0; r < m_spec.gridRows.size(); ++r) {
            auto *caption = new QLabel(box);
            grid->addWidget(caption, static_cast<int>(r) + 1, 0);
            m_rowCaptions.emplace_back(m_spec.gridRows[r], caption);
        }
        v->addWidget(box);
    }
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const Field &fd = m_spec.fields[i];
        // Consecutive Option fields share one exclusive button group; any other kind ends the run.
        // Fields Option, Option, Check, Option give two groups: {0, 1} and {3}.
        if (fd.kind != Kind::Option)
            options = nullptr;
        // A new box and form start whenever the group id or literal title changes, so only
        // neighbouring fields with the same group share a box.
        if (!grid && (!form || fd.group != currentGroup || fd.groupTitle != currentTitle)) {
            currentGroup = fd.group;
            currentTitle = fd.groupTitle;
            QWidget *holder;
            // A group with neither id nor title gets a plain widget; a literal title is fixed and
            // not kept in m_groups; an id's title is set by retranslate.
            if (fd.group == kNoText && fd.groupTitle.isEmpty()) {
                holder = new QWidget(body);
            } else if (fd.group == kNoText) {
                // A caption that is the same in both languages.
                holder = new QGroupBox(fd.groupTitle, body);
            } else {
                auto *box = new QGroupBox(body);
                m_groups.emplace_back(fd.group, box);
                holder = box;
            }
            form = new QFormLayout(holder);
            form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            // A list's box gets the page's spare height.
            v->addWidget(holder, fd.kind == Kind::List ? 1 : 0);
        }
        QWidget *ctl = nullptr;
        QLabel *label = nullptr;
        const int idx = static_cast<int>(i);
        // Places a control: in its grid cell, or as a row of the group's form.
        auto place = [&](QLabel *l, QWidget *w) {
            if (grid) {
                delete l;
                grid->addWidget(w, fd.row + 1, fd.col + 1, Qt::AlignCenter);
                return static_cast<QLabel *>(nullptr);
            }
            if (l)
                form->addRow(l, w);
            else
                form->addRow(w);
            return l;
        };

        // Only fields marked enablesApply report an edit.
        auto changed = [this, idx] {
            if (m_spec.fields[static_cast<size_t>(idx)].enablesApply)
                emit edited();
        };
        // clicked, not toggled: a change made by the dialog itself runs no handler.
        auto userClicked = [this, changed, idx] {
            if (m_spec.onUserClick)
                m_spec.onUserClick(*this, idx);
            applyEnableRules();
            changed();
        };
        switch (fd.kind) {
        case Kind::Check: {
            auto *cb = new QCheckBox(body);
            // The box's own text is its caption, so it takes a form row without a label.
            connect(cb, &QCheckBox::clicked, this, userClicked);
            place(nullptr, cb);
            if (fd.note != kNoText && !grid) {
                // Under the box, in line with its caption.
                auto *note = new QLabel(body);
                note->setWordWrap(true);
                // The note is indented by the indicator's width plus the label spacing, so its
                // text lines up under the box's caption.
                note->setContentsMargins(cb->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                                             cb->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
                                         0, 0, 6);
                note->setEnabled(!fd.unsupported);
                note->setVisible(!fd.hidden);
                form->addRow(note);
                m_notes.emplace_back(fd.note, note);
            }
            ctl = cb;
            break;
        }
        case Kind::Option: {
            auto *rb = new QRadioButton(body);
            if (!options) {
                options = new QButtonGroup(this);
                m_optionGroups.push_back(options);
            }
            options->addButton(rb);
            connect(rb, &QRadioButton::clicked, this, userClicked);
            place(nullptr, rb);
            ctl = rb;
            break;
        }
        case Kind::Button: {
            auto *b = new QPushButton(body);
            // Opens the address the field reads from the global ApplicationSettings; while that is
            // null the button does nothing.
            connect(b, &QPushButton::clicked, this, [this, idx] {
                if (ApplicationSettings)
                    emit openAddress(m_spec.fields[static_cast<size_t>(idx)].getText(*ApplicationSettings));
            });
            place(nullptr, b);
            ctl = b;
            break;
        }
        case Kind::Spin: {
            auto *sb = makeSpin(body, fd);
            // valueChanged also fires on setValue, which is why setFieldValue blocks the box's
            // signals while loading.
            connect(sb, &QSpinBox::valueChanged, this, changed);
            label = place(new QLabel(body), sb);
            ctl = sb;
            break;
        }
        case Kind::Edit:
        case Kind::Password: {
            auto *ed = new QLineEdit(body);
            if (fd.kind == Kind::Password)
                ed->setEchoMode(QLineEdit::Password);
            if (!fd.typeable.isEmpty() || fd.maxTyped > 0)
                ed->setValidator(new TypeableValidator(fd.typeable, fd.maxTyped, ed));
            // textEdited fires only on the user's typing, so setText during load or defaults
            // reports no edit.
            connect(ed, &QLineEdit::textEdited, this, changed);
            label = place(new QLabel(body), ed);
            ctl = ed;
            break;
        }
        case Kind::Combo: {
            auto *cb = new QComboBox(body);
            // activated fires only on the user's choice, not on setCurrentIndex.
            connect(cb, &QComboBox::activated, this, changed);
            label = place(new QLabel(body), cb);
            ctl = cb;
            break;
        }
        case Kind::Radio: {
            auto *w = new QWidget(body);
            auto *rl = new QVBoxLayout(w);
            rl->setContentsMargins(0, 0, 0, 0);
            // Button ids are item positions, and the group is a child of w so that later code
            // finds it with findChild; a picture, if the field has one for that item, sits under
            // its button.
            auto *group = new QButtonGroup(w);
            for (size_t k = 0; k < fd.items.size(); ++k) {
                auto *rb = new QRadioButton(w);
                group->addButton(rb, static_cast<int>(k));
                rl->addWidget(rb);
                if (k < fd.itemPictures.size()) {
                    auto *pic = new QLabel(w);
                    pic->setPixmap(fd.itemPictures[k]());
                    pic->setContentsMargins(20, 0, 0, 8);
                    rl->addWidget(pic);
                }
            }
            if (fd.radioStart >= 0)
                group->button(fd.radioStart)->setChecked(true);
            // A choice here reports an edit but runs neither the spec's click hook nor the enable
            // rules.
            connect(group, &QButtonGroup::buttonClicked, this, changed);
            form->addRow(w);
            ctl = w;
            break;
        }
        case Kind::Info: {
            auto *value = new QLabel(body);
            label = new QLabel(body);
            form->addRow(label, value);
            ctl = value;
            break;
        }
        case Kind::List: {
            auto *le = new ListEditor(body);
            // An empty insert line adds nothing; duplicates are allowed, and the new entry becomes
            // the current row.
            connect(le->add, &QPushButton::clicked, this, [le] {
                const QString t = le->insertLine->text();
                if (t.isEmpty())
                    return;
                le->list->addItem(t);
                le->list->setCurrentRow(le->list->count() - 1);
            });
            // A double click makes the entry the text of the edit above the list.
            connect(le->list, &QListWidget::itemDoubleClicked, this, [this, idx](QListWidgetItem *item) {
                // Searches back from the list's index to the nearest Edit field. With Edit at 3,
                // Check at 4 and the list at 5, a double click fills field 3; with no Edit before
                // the list nothing happens.
                for (int k = idx - 1; k >= 0; --k)
                    if (m_spec.fields[static_cast<size_t>(k)].kind == Kind::Edit) {
                        static_cast<QLineEdit *>(m_controls[static_cast<size_t>(k)])->setText(item->text());
                        break;
                    }
            });
            label = new QLabel(body);
            form->addRow(label);
            form->addRow(le);
            ctl = le;
            // The list already takes the spare height, so no stretch is added at the bottom.
            stretchLast = true;
            break;
        }
        }
        if (fd.unsupported) {
            ctl->setEnabled(false);
            if (label)
                label->setEnabled(false);
        }
        if (fd.hidden) {
            ctl->setVisible(false);
            if (label)
                label->setVisible(false);
        }
        // Every field pushes exactly one control and one label, possibly null, so index i in these
        // vectors is spec field i; every other method relies on this.
        m_controls.push_back(ctl);
        m_labels.push_back(label);
    }
    if (!stretchLast)
        v->addStretch(1);
    // All captions, titles, notes, hints and combo items are first set here.
    retranslate();
}

void SettingsPage::setTitle(const QString &title)
{
    m_title->setText(title);
}

// Check and Option take any nonzero value as on. A combo value outside its items, such as 5 with
// three items, shows no selection (-1). A radio value is looked up in the field's values, or taken
// as the position if there are none: values {10, 20, 30} and 20 selects button 1; if several
// match, the last wins.
void SettingsPage::setFieldValue(int i, int value)
{
    const Field &fd = m_spec.fields[static_cast<size_t>(i)];
    QWidget *ctl = m_controls[static_cast<size_t>(i)];
    switch (fd.kind) {
    case Kind::Check:
    case Kind::Option:
        setChecked(i, value != 0);
        break;
    case Kind::Spin: {
        const QSignalBlocker block(ctl);
        static_cast<QSpinBox *>(ctl)->setValue(value);
        break;
    }
    case Kind::Combo:
        static_cast<QComboBox *>(ctl)->setCurrentIndex(value >= 0 && value < static_cast<QComboBox *>(ctl)->count() ? value : -1);
        break;
    case Kind::Radio: {
        auto *group = ctl->findChild<QButtonGroup *>();
        int pos = -1;
        for (size_t k = 0; k < fd.items.size(); ++k) {
            const int v = k < fd.values.size() ? fd.values[k] : static_cast<int>(k);
            if (v == value)
                pos = static_cast<int>(k);
        }
        if (pos >= 0) {
            group->button(pos)->setChecked(true);
        } else if (fd.radioStart < 0) {
            // A stored value no button stands for selects none.
            group->setExclusive(false);
            for (QAbstractButton *b : group->buttons())
                b->setChecked(false);
            group->setExclusive(true);
        }
        break;
    }
    default:
        break;
    }
}

// Text fields take the field's text, a list is replaced entry by entry, a button has no value, and
// every other kind goes through getInt and setFieldValue.
void SettingsPage::setFieldFrom(int i, const T &s)
{
    const Field &fd = m_spec.fields[static_cast<size_t>(i)];
    QWidget *ctl = m_controls[static_cast<size_t>(i)];
    switch (fd.kind) {
    case Kind::Edit:
    case Kind::Password:
        static_cast<QLineEdit *>(ctl)->setText(fd.getText(s));
        break;
    case Kind::Info:
        static_cast<QLabel *>(ctl)->setText(fd.getText(s));
        break;
    case Kind::Button:
        break;
    case Kind::List: {
        auto *le = static_cast<ListEditor *>(ctl);
        le->list->clear();
        le->list->addItems(fd.getList(s));
        break;
    }
    default:
        setFieldValue(i, fd.getInt(s));
        break;
    }
}

bool SettingsPage::isChecked(int i) const
{
    return static_cast<QAbstractButton *>(m_controls[static_cast<size_t>(i)])->isChecked();
}

// Checking a button in an exclusive group unchecks the others; setChecked emits no clicked signal,
// so no click handler runs.
void SettingsPage::setChecked(int i, bool on)
{
    auto *b = static_cast<QAbstractButton *>(m_controls[static_cast<size_t>(i)]);
    QButtonGroup *group = b->group();
    // An exclusive group lets no button be switched off; for a moment it may.
    if (group && !on)
        group->setExclusive(false);
    b->setChecked(on);
    if (group && !on)
        group->setExclusive(true);
}

// The enable rules run last so that they see both the loaded checks and any change made by
// afterLoad.
void SettingsPage::load(const T &s)
{
    for (int i = 0; i < static_cast<int>(m_spec.fields.size()); ++i)
        setFieldFrom(i, s);
    if (m_spec.afterLoad)
        m_spec.afterLoad(*this);
    applyEnableRules();
}

// Returns the first failure as "caption: reason" (the reason alone for a field without a caption
// id), or empty if all pass. Only edit, password and list texts are checked, each list entry on
// its own; a check on any other kind sees no values and never fails.
QString SettingsPage::validate() const
{
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const Field &fd = m_spec.fields[i];
        if (!fd.check)
            continue;
        QStringList values;
        if (fd.kind == Kind::Edit || fd.kind == Kind::Password)
            values << static_cast<QLineEdit *>(m_controls[i])->text();
        else if (fd.kind == Kind::List) {
            auto *le = static_cast<ListEditor *>(m_controls[i]);
            for (int r = 0; r < le->list->count(); ++r)
                values << le->list->item(r)->text();
        }
        for (const QString &v : values) {
            const QString why = fd.check(v);
            if (!why.isEmpty()) {
                const QString name = fd.caption == kNoText ? QString() : tx(fd.caption) + QStringLiteral(": ");
                return name + why;
            }
        }
    }
    return {};
}

// The spin box's clean text, without the unit, is parsed instead of value(), so a number typed but
// not yet committed is saved too. A combo with nothing selected saves -1.
void SettingsPage::save(T &s) const
{
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const Field &fd = m_spec.fields[i];
        QWidget *ctl = m_controls[i];
        switch (fd.kind) {
        case Kind::Check:
        case Kind::Option:
            fd.setInt(s, static_cast<QAbstractButton *>(ctl)->isChecked() ? 1 : 0);
            break;
        case Kind::Button:
            break;
        case Kind::Spin:
            fd.setInt(s, spinValue(static_cast<QSpinBox *>(ctl)->cleanText(), fd));
            break;
        case Kind::Edit:
        case Kind::Password:
            fd.setText(s, static_cast<QLineEdit *>(ctl)->text());
            break;
        case Kind::Combo:
            fd.setInt(s, static_cast<QComboBox *>(ctl)->currentIndex());
            break;
        case Kind::Radio: {
            const int pos = ctl->findChild<QButtonGroup *>()->checkedId();
            // A radio id maps through values when the field has enough of them, otherwise the
            // position itself is saved.
            if (pos >= 0) // none selected: the field stays
                fd.setInt(s, static_cast<size_t>(pos) < fd.values.size() ? fd.values[static_cast<size_t>(pos)] : pos);
            break;
        }
        case Kind::Info:
            break;
        case Kind::List: {
            auto *le = static_cast<ListEditor *>(ctl);
            QStringList items;
            for (int r = 0; r < le->list->count(); ++r)
                items << le->list->item(r)->text();
            fd.setList(s, items);
            break;
        }
        }
    }
}

// Unchanged leaves the control; Current shows the stored value again, dropping edits; ValueNow
// writes defValue into s at once and then shows it; Value changes only the control, so s changes
// only when the page is saved. An edit's default is the first defList entry, or empty text if the
// list is empty.
void SettingsPage::defaults(T &s)
{
    for (int i = 0; i < static_cast<int>(m_spec.fields.size()); ++i) {
        const Field &fd = m_spec.fields[static_cast<size_t>(i)];
        switch (fd.def) {
        case Def::Unchanged:
            break;
        case Def::Current:
            setFieldFrom(i, s);
            break;
        case Def::ValueNow:
            fd.setInt(s, fd.defValue);
            setFieldFrom(i, s);
            break;
        case Def::Value:
            if (fd.kind == Kind::List) {
                auto *le = static_cast<ListEditor *>(m_controls[static_cast<size_t>(i)]);
                le->list->clear();
                le->list->addItems(fd.defList);
            } else if (fd.kind == Kind::Edit || fd.kind == Kind::Password) {
                static_cast<QLineEdit *>(m_controls[static_cast<size_t>(i)])->setText(fd.defList.value(0));
            } else {
                setFieldValue(i, fd.defValue);
            }
            break;
        }
    }
    applyEnableRules();
}

// enabledBy is the index of a checkable field. A field is enabled only while that control is both
// enabled and checked, and because its enabled state is read during this same pass, a chain
// follows through when the controlling field comes first. With field 2 enabled by 0 and field 4 by
// 2, unchecking 0 disables 2 and then 4. Unsupported fields are skipped and stay disabled.
void SettingsPage::applyEnableRules()
{
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const int by = m_spec.fields[i].enabledBy;
        if (by >= 0 && !m_spec.fields[i].unsupported) {
            QWidget *box = m_controls[static_cast<size_t>(by)];
            m_controls[i]->setEnabled(box->isEnabled() && static_cast<QAbstractButton *>(box)->isChecked());
        }
    }
}

void SettingsPage::retranslate()
{
    m_description->setText(tx(m_spec.description));
    for (auto &[id, box] : m_groups)
        box->setTitle(tx(id));
    for (auto &[id, caption] : m_rowCaptions)
        caption->setText(tx(id));
    for (auto &[id, note] : m_notes)
        note->setText(tx(id));
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const Field &fd = m_spec.fields[i];
        QWidget *ctl = m_controls[i];
        const QString caption =
            (fd.caption == kNoText ? fd.literalCaption : tx(fd.caption)) + fd.captionSuffix;
        if (m_labels[i])
            m_labels[i]->setText(caption);
        ctl->setToolTip(tx(fd.hint));
        switch (fd.kind) {
        case Kind::Check:
        case Kind::Option:
        case Kind::Button:
            static_cast<QAbstractButton *>(ctl)->setText(caption);
            break;
        case Kind::Combo: {
            // Refilled in the new language; the position, the stored value, stays.
            auto *cb = static_cast<QComboBox *>(ctl);
            const int pos = cb->currentIndex();
            const QSignalBlocker block(cb);
            cb->clear();
            // Combo items are filled with its signals blocked and the old position restored. Each
            // position shows its translated text if it has an id, otherwise the literal text at
            // that position; the count is the longer of the two lists.
            const size_t count = std::max(fd.items.size(), static_cast<size_t>(fd.literalItems.size()));
            for (size_t k = 0; k < count; ++k)
                cb->addItem(k < fd.items.size() && fd.items[k] != kNoText ? tx(fd.items[k])
                                                                          : fd.literalItems.value(static_cast<qsizetype>(k)));
            cb->setCurrentIndex(pos);
            break;
        }
        case Kind::Radio: {
            const auto buttons = ctl->findChild<QButtonGroup *>()->buttons();
            for (qsizetype k = 0; k < buttons.size(); ++k)
                buttons[k]->setText(tx(fd.items[static_cast<size_t>(k)]));
            break;
        }
        case Kind::Info:
            // Shown values are never saved; read again, they speak the new language
            // ("no version information").
            if (ApplicationSettings)
                static_cast<QLabel *>(ctl)->setText(fd.getText(*ApplicationSettings));
            break;
        default:
            break;
        }
    }
}

} // namespace ovl::settings_dialog
