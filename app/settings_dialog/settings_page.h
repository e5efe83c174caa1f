#pragma once
// One page of the settings dialog: a widget built from a table of fields, each
// field bound to one value of the settings object. The page loads, checks and
// saves its fields and puts back its defaults; it never writes the settings file.
#include "texts/texts.h"
#include "settings/app_settings.h"

#include <QWidget>
#include <functional>
#include <vector>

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
    TextId group = kNoText;  // the group box the field stands in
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
    Def def = Def::Current;
    int defValue = 0;
    QStringList defList;
    int enabledBy = -1;         // position of the check box that enables this field
    bool enablesApply = true;
    bool hidden = false;
    // Refuses a text: returns the reason, empty when the text is fine.
    std::function<QString(const QString &)> check;
};

struct PageSpec
{
    const char *name = "";          // the page's object name ("pThreading")
    TextId description = kNoText;
    std::vector<Field> fields;
    bool hasDefaults = true;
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

signals:
    void edited();

private:
    void applyEnableRules();
    void setFieldFrom(int i, const T &s);
    void setFieldValue(int i, int value);

    PageSpec m_spec;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    std::vector<QWidget *> m_controls;
    std::vector<QLabel *> m_labels;
    std::vector<std::pair<TextId, QGroupBox *>> m_groups;
};

// Reads a spin edit's text: empty is 0, text that is no whole number is the lowest
// value of the declared range (0 without one).
int spinValue(const QString &text, const Field &f);

// The user agent may not break the request line: no line breaks or control characters.
QString checkUserAgent(const QString &text);
// A service address: empty, or an http(s) address with a host.
QString checkServiceURL(const QString &text);

} // namespace ovl::settings_dialog
