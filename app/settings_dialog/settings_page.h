#pragma once
// One page of the settings dialog: a widget built from a table of fields, each
// field bound to one value of the settings object. The page loads, checks and
// saves its fields and puts back its defaults; it never writes the settings file.
#include "texts/texts.h"
#include "settings/app_settings.h"

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>

class QButtonGroup;
class QLabel;
class QGroupBox;

namespace ovl::settings_dialog {

using T = TApplicationSettingsObject;

// "No text": a field without hint, a row outside a group box.
inline constexpr TextId kNoText = static_cast<TextId>(-1);

enum class Kind {
    Check,     // check box over a switch
    Spin,      // whole number; a declared range is shown, not enforced
    Edit,      // one line of text
    Password,  // one line of text, masked
    Combo,     // drop-down list; the stored value is the item's position
    Radio,     // a group of radio buttons; each item stores its own value
    Info,      // a value shown only, never saved
    List,      // a list of texts with an insert line (the user agents)
    Option,    // a radio button over a switch; neighbouring options exclude each other
    Button,    // a push button that opens the address getText gives; holds no setting
};

// What the Defaults button does to a field.
enum class Def {
    Current,    // back to the settings object's value
    Unchanged,  // left as shown
    Value,      // the control gets defValue / defList
    ValueNow,   // defValue goes into the settings object at once, then into the control
};

struct Field
{
    Kind kind = Kind::Check;
    TextId caption = kNoText;
    TextId hint = kNoText;
    // Check: a description label on its own lines under the box.
    TextId note = kNoText;
    // A setting the export cannot carry out: the control is shown disabled, with `hint`
    // saying why, and its value is kept as the file holds it.
    bool unsupported = false;
    TextId group = kNoText;  // the group box the field stands in
    QString groupTitle;      // or a group box whose caption is the same in both languages
    // Access to the settings object (numbers, switches and positions as int).
    std::function<int(const T &)> getInt;
    std::function<void(T &, int)> setInt;
    std::function<QString(const T &)> getText;
    std::function<void(T &, const QString &)> setText;
    std::function<QStringList(const T &)> getList;
    std::function<void(T &, const QStringList &)> setList;
    int lo = 0, hi = 0;
    bool ranged = false;
    std::vector<TextId> items;  // Combo and Radio
    QStringList literalItems;   // Combo items with a fixed text (where items has none)
    QString literalCaption;     // a caption that is the same in both languages
    QString captionSuffix;      // appended to the caption (" 1:")
    std::vector<int> values;    // Radio: the value each item stores (default: its position)
    std::vector<QPixmap (*)()> itemPictures; // Radio: a picture under each item
    // Radio: the item chosen when the page is built; a stored value no item stands for
    // then leaves the choice as it is. Without one (-1) such a value chooses none.
    int radioStart = -1;
    Def def = Def::Current;
    int defValue = 0;
    QStringList defList;
    int enabledBy = -1;         // position of the check box that enables this field
    bool enablesApply = true;
    bool hidden = false;
    // Refuses a text: returns the reason, empty when the text is fine.
    std::function<QString(const QString &)> check;
    // Edits: the characters a user may type (all when empty) and how many (no limit at
    // 0). A longer stored text is shown and kept until the user edits it.
    QString typeable;
    int maxTyped = 0;
    // Spin edits: a unit shown after the number ("mm"), the same in both languages.
    QString unit;
    // A page laid out as a grid (PageSpec::gridHeads): the field's row and column.
    int row = 0, col = 0;
};

class SettingsPage;

struct PageSpec
{
    PageSpec(const char *pageName, TextId text, std::vector<Field> pageFields = {}, bool defaultsCase = true)
        : name(pageName), description(text), fields(std::move(pageFields)), hasDefaults(defaultsCase) {}

    const char *name = "";          // the page's object name ("pThreading")
    TextId description = kNoText;
    std::vector<Field> fields;
    bool hasDefaults = true;
    // A grid page: fixed column heads (the same in both languages) and row captions;
    // each field stands at its row and column.
    QStringList gridHeads;
    std::vector<TextId> gridRows;
    // Fields of other pages that this page's Defaults also puts back ({page, field}).
    std::vector<std::pair<const char *, int>> alsoDefaults;
    // The page's own rules: after a user's click on the check box or option at
    // `field` (before the enabling rules run), and after loading.
    std::function<void(SettingsPage &, int field)> onUserClick;
    std::function<void(SettingsPage &)> afterLoad;
    // A picture shown at the right of the title (null for none).
    QPixmap (*picture)() = nullptr;
};

class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    SettingsPage(const PageSpec &spec, QWidget *parent = nullptr);

    const PageSpec &spec() const { return m_spec; }
    void setTitle(const QString &title);
    void load(const T &s);
    // The first field the page refuses, with the reason; empty when all are fine.
    QString validate() const;
    void save(T &s) const;
    void defaults(T &s);
    void retranslate();
    // The control of the field at position i (tests drive it directly).
    QWidget *control(int i) const { return m_controls.at(static_cast<size_t>(i)); }
    // The label beside or above control i; null where it has none.
    QLabel *label(int i) const { return m_labels.at(static_cast<size_t>(i)); }
    // Puts the field's value from s back into its control.
    void setFieldFrom(int i, const T &s);

    // For the pages' own rules: a check box's or option's state, set without running
    // any click handler; the enabling rules of the page.
    bool isChecked(int i) const;
    void setChecked(int i, bool on);
    void applyEnableRules();
    // Tells the user something (an information message).
    void inform(const QString &text) { emit message(text); }

signals:
    void edited();
    void message(const QString &text);
    void openAddress(const QString &address);

private:
    void setFieldValue(int i, int value);

    PageSpec m_spec;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    std::vector<QWidget *> m_controls;
    std::vector<QLabel *> m_labels;
    std::vector<std::pair<TextId, QGroupBox *>> m_groups;
    std::vector<std::pair<TextId, QLabel *>> m_rowCaptions; // a grid page's rows
    std::vector<std::pair<TextId, QLabel *>> m_notes;       // descriptions under check boxes
    std::vector<QButtonGroup *> m_optionGroups;
};

// Reads a spin edit's text: empty is 0, text that is no whole number is the lowest
// value of the declared range (0 without one).
int spinValue(const QString &text, const Field &f);

// The user agent may not break the request line: no line breaks or control characters.
QString checkUserAgent(const QString &text);
// A service address: empty, or an http(s) address with a host.
QString checkServiceURL(const QString &text);

} // namespace ovl::settings_dialog
