#pragma once
// The colour picker of the profile manager: a saturation/lightness field with a hue bar,
// previews of the old, the selected and the pointed-at colour, edits for H, S, L, R, G,
// B and the HTML code, a web-safe switch and the language buttons.
#include "settings/app_settings.h"

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace ovl {

// A field of saturation (across) and lightness (down) for one hue, with the hue bar at
// its right. Web-safe: every colour it gives is rounded to the 216 web-safe colours.
class TSLHColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit TSLHColorPicker(QWidget *parent = nullptr);

    QColor selectedColor() const;
    void setSelectedColor(const QColor &color);
    // One component, the others kept: hue 0-359, saturation and lightness 0-255.
    void setHue(int h);
    void setSaturation(int s);
    void setLightness(int l);
    void setRed(int r);
    void setGreen(int g);
    void setBlue(int b);
    int hue() const { return m_h; }
    int saturation() const { return m_s; }
    int lightness() const { return m_l; }
    bool webSafe() const { return m_webSafe; }
    void setWebSafe(bool on);

    // The colour at a point of the widget (field or hue bar); invalid elsewhere.
    QColor colorAt(const QPoint &pos) const;
    QRect fieldRect() const;
    QRect hueRect() const;
    QSize sizeHint() const override { return {330, 260}; }

signals:
    void changed();
    void colorUnderCursor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *) override { m_field = QImage(); }

private:
    void pick(const QPoint &pos);
    void setHsl(int h, int s, int l);
    QColor shown(const QColor &c) const;
    void setColor(const QColor &c);
    // The colour as chosen (exact in red, green and blue) and its place in the field.
    QColor m_color = Qt::black;
    int m_h = 0, m_s = 0, m_l = 0;
    bool m_webSafe = false;
    bool m_draggingHue = false;
    QImage m_field;
    int m_fieldHue = -1;
};

// A colour swatch.
class TmbColorPreview : public QFrame
{
    Q_OBJECT
public:
    explicit TmbColorPreview(QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
signals:
    void colorChanged();

private:
    QColor m_color = Qt::black;
};

class TfrmColorPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmColorPickerDialog(QWidget *parent = nullptr);

    void SetOldColor(TColor OldAppColor);
    void SetLanguage(TLanguageID LanguageID);

    TColor OldColor = 0;
    TColor CurrentColor = 0;
    // Opens the online help (the main window's help page); nothing when unset.
    std::function<void()> OpenHelp;

    TSLHColorPicker *SLHColorPicker = nullptr;
    TmbColorPreview *mbOldColorPreview = nullptr, *mbCurrentColorPreview = nullptr,
                    *mbColorUndeCursorPreview = nullptr;
    QLabel *lblOldColor = nullptr, *lblCurrentColor = nullptr, *lblCursorColor = nullptr;
    QSpinBox *edH = nullptr, *edS = nullptr, *edL = nullptr, *edR = nullptr, *edG = nullptr, *edB = nullptr;
    QLineEdit *edHTML = nullptr;
    QCheckBox *cbWebSafeColors = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    QToolButton *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void pickerChanged();
    void takeHTMLCode();
};

} // namespace ovl
