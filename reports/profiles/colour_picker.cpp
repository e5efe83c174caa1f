/*
 * Implements a saturation/lightness field with a hue bar, a colour swatch, and the modal dialog
 * built from them. The picker keeps the colour both as exact RGB in m_color and as H, S and L;
 * setColor starts from RGB and setHsl from HSL, and each emits changed only when something
 * differs. With web-safe on, every colour painted or returned passes through shown(), while
 * m_color stays exact. The dialog feeds its spin boxes, HTML code field and web-safe box into the
 * picker and follows its changed signal into the current swatch and CurrentColor; SetOldColor
 * seeds all of them.
 */
#include "reports/profiles/colour_picker.h"

#include "reports/engine/report_model.h"
#include "reports/profiles/report_profile.h"
#include "settings/global_routines.h"
#include "texts/texts.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr int kHueBarWidth = 22;
constexpr int kGap = 8;

// Rounds a 0-255 component to the nearest multiple of 51, giving six steps per channel: 76 gives
// 101/51 = 1, so 51, and 77 gives 102/51 = 2, so 102, while 255 stays 255.
int webSafeComponent(int v)
{
    return ((v + 25) / 51) * 51;
}

} // namespace

// ---- the picker --------------------------------------------------------------------

TSLHColorPicker::TSLHColorPicker(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(200, 160);
    setToolTip(QString());
}

QRect TSLHColorPicker::fieldRect() const
{
    // The field is the width left of the gap and bar, at least 1 pixel so the cached image always
    // has a size: a 330-wide widget gives a 300-wide field.
    return QRect(0, 0, std::max(1, width() - kHueBarWidth - kGap), height());
}

QRect TSLHColorPicker::hueRect() const
{
    return QRect(width() - kHueBarWidth, 0, kHueBarWidth, height());
}

QColor TSLHColorPicker::shown(const QColor &c) const
{
    // Only the displayed and returned colour is rounded; m_color keeps the exact value so turning
    // web-safe off restores it.
    if (!m_webSafe)
        return c;
    return QColor(webSafeComponent(c.red()), webSafeComponent(c.green()), webSafeComponent(c.blue()));
}

QColor TSLHColorPicker::selectedColor() const
{
    return shown(m_color);
}

void TSLHColorPicker::setColor(const QColor &c)
{
    // Compared as RGB, so the same colour given in another colour spec neither repaints nor emits.
    const QColor rgb = c.toRgb();
    if (rgb == m_color)
        return;
    m_color = rgb;
    // A grey has no hue: the bar stays where it is.
    if (rgb.hslHue() >= 0)
        m_h = rgb.hslHue();
    // Qt's HSL saturation and lightness both run 0-255, the ranges setHsl and the spin boxes use.
    m_s = rgb.hslSaturation();
    m_l = rgb.lightness();
    update();
    emit changed();
}

void TSLHColorPicker::setHsl(int h, int s, int l)
{
    // Out-of-range values are clamped rather than rejected; an unchanged triple returns before
    // repainting or emitting.
    h = std::clamp(h, 0, 359);
    s = std::clamp(s, 0, 255);
    l = std::clamp(l, 0, 255);
    if (h == m_h && s == m_s && l == m_l)
        return;
    m_h = h;
    m_s = s;
    m_l = l;
    // The RGB colour is derived from the new HSL, so the marks and the returned colour agree.
    m_color = QColor::fromHsl(h, s, l).toRgb();
    update();
    emit changed();
}

void TSLHColorPicker::setSelectedColor(const QColor &color)
{
    setColor(color);
}

void TSLHColorPicker::setHue(int h) { setHsl(h, m_s, m_l); }
void TSLHColorPicker::setSaturation(int s) { setHsl(m_h, s, m_l); }
void TSLHColorPicker::setLightness(int l) { setHsl(m_h, m_s, l); }

void TSLHColorPicker::setRed(int r)
{
    // Starts from the exact m_color, not the web-safe one, so the other two channels keep their
    // exact values; setColor then recomputes H, S and L.
    QColor c = m_color;
    c.setRed(std::clamp(r, 0, 255));
    setColor(c);
}

void TSLHColorPicker::setGreen(int g)
{
    QColor c = m_color;
    c.setGreen(std::clamp(g, 0, 255));
    setColor(c);
}

void TSLHColorPicker::setBlue(int b)
{
    QColor c = m_color;
    c.setBlue(std::clamp(b, 0, 255));
    setColor(c);
}

void TSLHColorPicker::setWebSafe(bool on)
{
    if (m_webSafe == on)
        return;
    m_webSafe = on;
    // Dropping the cached field makes paintEvent rebuild it with or without rounding.
    m_field = QImage();
    update();
    // Emitted although m_color is unchanged, because selectedColor now differs.
    emit changed();
}

QColor TSLHColorPicker::colorAt(const QPoint &pos) const
{
    const QRect f = fieldRect(), hb = hueRect();
    if (f.contains(pos)) {
        // x from 0 to width-1 maps linearly to saturation 0-255, and y from top to bottom to
        // lightness 255-0: in a 300-wide field, x = 150 gives 150*255/299 = 127.
        const int s = f.width() > 1 ? pos.x() * 255 / (f.width() - 1) : 0;
        const int l = f.height() > 1 ? 255 - pos.y() * 255 / (f.height() - 1) : 0;
        return shown(QColor::fromHsl(m_h, std::clamp(s, 0, 255), std::clamp(l, 0, 255)));
    }
    if (hb.contains(pos)) {
        // Hue runs from 0 at the top of the bar to 359 at its bottom, at full saturation and
        // middle lightness.
        const int h = hb.height() > 1 ? pos.y() * 359 / (hb.height() - 1) : 0;
        return shown(QColor::fromHsl(std::clamp(h, 0, 359), 255, 128));
    }
    // The gap between field and bar gives an invalid colour, which mouseMoveEvent uses to leave
    // the preview and tooltip alone.
    return QColor();
}

void TSLHColorPicker::pick(const QPoint &pos)
{
    const QRect f = fieldRect(), hb = hueRect();
    // The press decides what a drag controls: a drag begun on the bar only moves the hue, even
    // when the pointer leaves the bar.
    if (m_draggingHue) {
        const int y = std::clamp(pos.y(), 0, hb.height() - 1);
        setHue(hb.height() > 1 ? y * 359 / (hb.height() - 1) : 0);
        return;
    }
    // Clamping lets a drag past the field's edge keep the edge value instead of jumping.
    const int x = std::clamp(pos.x(), 0, f.width() - 1);
    const int y = std::clamp(pos.y(), 0, f.height() - 1);
    setHsl(m_h, f.width() > 1 ? x * 255 / (f.width() - 1) : 0, f.height() > 1 ? 255 - y * 255 / (f.height() - 1) : 0);
}

void TSLHColorPicker::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A press in the gap counts as a field press and is clamped to the field's right edge.
    m_draggingHue = hueRect().contains(e->position().toPoint());
    pick(e->position().toPoint());
}

void TSLHColorPicker::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    const QColor under = colorAt(pos);
    if (under.isValid()) {
        emit colorUnderCursor(under);
        // The tooltip repeats colorAt's mapping for the unrounded S and L numbers, while the hex
        // code comes from the possibly web-safe colour under the pointer.
        if (const QRect f = fieldRect(); f.contains(pos))
            setToolTip(QStringLiteral("S: %1 L: %2\nHex: %3")
                           .arg(std::clamp(f.width() > 1 ? pos.x() * 255 / (f.width() - 1) : 0, 0, 255))
                           .arg(std::clamp(f.height() > 1 ? 255 - pos.y() * 255 / (f.height() - 1) : 0, 0, 255))
                           .arg(under.name().mid(1).toUpper()));
        else
            setToolTip(QStringLiteral("Hue: %1").arg(under.hslHue()));
    }
    // buttons() gives the held buttons; a move event has no button() of its own.
    if (e->buttons() & Qt::LeftButton)
        pick(pos);
}

void TSLHColorPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect f = fieldRect(), hb = hueRect();
    // The field image is rebuilt only when it was dropped (resize, web-safe switch), the hue
    // changed, or the size differs, since a rebuild calls fromHsl for every pixel.
    if (m_field.isNull() || m_fieldHue != m_h || m_field.size() != f.size()) {
        m_field = QImage(f.size(), QImage::Format_RGB32);
        for (int y = 0; y < f.height(); ++y) {
            const int l = f.height() > 1 ? 255 - y * 255 / (f.height() - 1) : 0;
            auto *line = reinterpret_cast<QRgb *>(m_field.scanLine(y));
            for (int x = 0; x < f.width(); ++x)
                line[x] = shown(QColor::fromHsl(m_h, f.width() > 1 ? x * 255 / (f.width() - 1) : 0, l)).rgb();
        }
        m_fieldHue = m_h;
    }
    p.drawImage(f.topLeft(), m_field);
    // The hue bar is not cached: it is drawn one line per pixel row on every paint.
    for (int y = 0; y < hb.height(); ++y) {
        p.setPen(shown(QColor::fromHsl(hb.height() > 1 ? y * 359 / (hb.height() - 1) : 0, 255, 128)));
        p.drawLine(hb.left(), y, hb.right(), y);
    }
    // The marks: a ring on the field, an arrow line on the bar.
    const int mx = f.width() > 1 ? m_s * (f.width() - 1) / 255 : 0;
    // The marks invert pick's mapping: saturation 128 in a 300-wide field is drawn at x =
    // 128*299/255 = 150.
    const int my = f.height() > 1 ? (255 - m_l) * (f.height() - 1) / 255 : 0;
    p.setRenderHint(QPainter::Antialiasing);
    // A black ring on light colours (lightness above 140) and a white one on darker colours keep
    // the mark visible.
    p.setPen(QPen(m_l > 140 ? Qt::black : Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(mx, my), 5, 5);
    const int hy = hb.height() > 1 ? m_h * (hb.height() - 1) / 359 : 0;
    p.setPen(QPen(Qt::black, 2));
    // The line starts 4 pixels left of the bar, in the gap, so it stays visible next to the bar's
    // own colours.
    p.drawLine(hb.left() - 4, hy, hb.right(), hy);
}

// ---- the previews ------------------------------------------------------------------

TmbColorPreview::TmbColorPreview(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setMinimumSize(60, 36);
    setAutoFillBackground(true);
    setColor(Qt::black);
}

void TmbColorPreview::setColor(const QColor &color)
{
    // The palette is always set, but colorChanged fires only for a different colour; the
    // constructor's black equals the initial m_color and emits nothing.
    const bool different = color != m_color;
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    if (different)
        emit colorChanged();
}

// ---- the dialog --------------------------------------------------------------------

TfrmColorPickerDialog::TfrmColorPickerDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmColorPickerDialog"));
    setModal(true);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    root->addLayout(top, 1);

    SLHColorPicker = new TSLHColorPicker(this);
    SLHColorPicker->setObjectName(QStringLiteral("SLHColorPicker"));
    top->addWidget(SLHColorPicker, 1);

    auto *side = new QVBoxLayout;
    top->addLayout(side);
    auto *previews = new QGridLayout;
    // Each swatch gets its label above it, in column col of the grid.
    auto preview = [&](TmbColorPreview *&w, QLabel *&label, const char *name, const char *labelName, int col) {
        w = new TmbColorPreview(this);
        w->setObjectName(QLatin1String(name));
        label = new QLabel(this);
        label->setObjectName(QLatin1String(labelName));
        previews->addWidget(label, 0, col);
        previews->addWidget(w, 1, col);
    };
    preview(mbOldColorPreview, lblOldColor, "mbOldColorPreview", "lblOldColor", 0);
    preview(mbCurrentColorPreview, lblCurrentColor, "mbCurrentColorPreview", "lblCurrentColor", 1);
    preview(mbColorUndeCursorPreview, lblCursorColor, "mbColorUndeCursorPreview", "lblCursorColor", 2);
    side->addLayout(previews);

    auto spins = [&](const QString &title, std::initializer_list<std::tuple<QSpinBox **, const char *, int>> edits) {
        auto *box = new QGroupBox(title, this);
        auto *l = new QGridLayout(box);
        int row = 0;
        for (auto [edit, name, max] : edits) {
            *edit = new QSpinBox(box);
            (*edit)->setObjectName(QLatin1String(name));
            (*edit)->setRange(0, max);
            // The label is the name's third character: "edR" gives R.
            l->addWidget(new QLabel(QString(QLatin1Char(name[2])), box), row, 0);
            l->addWidget(*edit, row++, 1);
        }
        return box;
    };
    auto *groups = new QHBoxLayout;
    groups->addWidget(spins(QStringLiteral("HSL"), {{&edH, "edH", 359}, {&edS, "edS", 255}, {&edL, "edL", 255}}));
    groups->addWidget(spins(QStringLiteral("RGB"), {{&edR, "edR", 255}, {&edG, "edG", 255}, {&edB, "edB", 255}}));
    side->addLayout(groups);

    auto *internet = new QGroupBox(QStringLiteral("Internet"), this);
    auto *il = new QVBoxLayout(internet);
    edHTML = new QLineEdit(internet);
    edHTML->setObjectName(QStringLiteral("edHTML"));
    edHTML->installEventFilter(this);
    il->addWidget(edHTML);
    cbWebSafeColors = new QCheckBox(internet);
    cbWebSafeColors->setObjectName(QStringLiteral("cbWebSafeColors"));
    il->addWidget(cbWebSafeColors);
    side->addWidget(internet);
    side->addStretch(1);

    auto *bottom = new QHBoxLayout;
    auto toggle = [&](QToolButton *&b, const char *name, const char *text) {
        b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(text));
        b->setCheckable(true);
        bottom->addWidget(b);
    };
    toggle(btnGerman, "btnGerman", "DE");
    toggle(btnEnglish, "btnEnglish", "EN");
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Neither button is default or auto-default, so Enter does not close the dialog.
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);

    connect(SLHColorPicker, &TSLHColorPicker::changed, this, [this] { pickerChanged(); });
    connect(SLHColorPicker, &TSLHColorPicker::colorUnderCursor, mbColorUndeCursorPreview, &TmbColorPreview::setColor);
    // Either swatch changing copies the picker's selected colour into CurrentColor.
    for (TmbColorPreview *w : {mbOldColorPreview, mbCurrentColorPreview})
        connect(w, &TmbColorPreview::colorChanged, this,
                [this] { CurrentColor = TColor(report::toTColor(SLHColorPicker->selectedColor())); });
    // The spin boxes only push values into the picker; nothing here writes the picker's changes
    // back into them.
    connect(edH, &QSpinBox::valueChanged, SLHColorPicker, &TSLHColorPicker::setHue);
    connect(edS, &QSpinBox::valueChanged, SLHColorPicker, &TSLHColorPicker::setSaturation);
    connect(edL, &QSpinBox::valueChanged, SLHColorPicker, &TSLHColorPicker::setLightness);
    connect(edR, &QSpinBox::valueChanged, SLHColorPicker, &TSLHColorPicker::setRed);
    connect(edG, &QSpinBox::valueChanged, SLHColorPicker, &TSLHColorPicker::setGreen);
    connect(edB, &QSpinBox::valueChanged, SLHColorPicker, &TSLHColorPicker::setBlue);
    connect(cbWebSafeColors, &QCheckBox::toggled, SLHColorPicker, &TSLHColorPicker::setWebSafe);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        CurrentColor = TColor(report::toTColor(SLHColorPicker->selectedColor()));
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Cancel hands back the colour the dialog was opened with.
        CurrentColor = OldColor;
        reject();
    });
    connect(btnGerman, &QToolButton::clicked, this, [this] { SetLanguage(lIdGerman); });
    connect(btnEnglish, &QToolButton::clicked, this, [this] { SetLanguage(lIdEnglish); });
    connect(btnHelp, &QToolButton::clicked, this, [this] {
        if (OpenHelp)
            OpenHelp();
    });

    setFixedSize(642, 408);
    // Without settings the dialog starts in English.
    SetLanguage(ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdEnglish);
}

void TfrmColorPickerDialog::pickerChanged()
{
    const QColor c = SLHColorPicker->selectedColor();
    mbCurrentColorPreview->setColor(c);
    // CurrentColor takes the colour as shown, so with web-safe on it is the rounded colour.
    CurrentColor = TColor(report::toTColor(c));
}

void TfrmColorPickerDialog::SetOldColor(TColor OldAppColor)
{
    OldColor = OldAppColor;
    CurrentColor = OldAppColor;
    const QColor c = report::tcolor(quint32(ColorToRGB(OldAppColor)));
    mbOldColorPreview->setColor(c);
    mbCurrentColorPreview->setColor(c);
    SLHColorPicker->setSelectedColor(c);
    // Set again from the picker because, with web-safe on, its colour can differ from c.
    mbCurrentColorPreview->setColor(SLHColorPicker->selectedColor());
    // The swatch and picker signals above have set CurrentColor from the picker's colour; this
    // restores the exact old colour until the user picks another.
    CurrentColor = OldAppColor;
    edHTML->setText(ColorToHTMLColor(TColor(report::toTColor(SLHColorPicker->selectedColor()))));
    // The edits start at the old colour; later they change only what is typed in them.
    const QColor shown = SLHColorPicker->selectedColor();
    const int values[6] = {SLHColorPicker->hue(), SLHColorPicker->saturation(), SLHColorPicker->lightness(),
                           shown.red(), shown.green(), shown.blue()};
    QSpinBox *edits[6] = {edH, edS, edL, edR, edG, edB};
    for (int i = 0; i < 6; ++i) {
        // Blocked so that seeding the six edits does not send their valueChanged signals into the
        // picker.
        const QSignalBlocker block(edits[i]);
        edits[i]->setValue(values[i]);
    }
}

void TfrmColorPickerDialog::takeHTMLCode()
{
    // The code goes through HTMLColorToColor into the picker, which emits changed only if the
    // colour differs.
    const TColor c = HTMLColorToColor(edHTML->text().trimmed());
    SLHColorPicker->setSelectedColor(report::tcolor(quint32(c)));
}

bool TfrmColorPickerDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == edHTML) {
        // Enter is acted on at release; its press is swallowed below.
        if (e->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                takeHTMLCode();
        } else if (e->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(e);
            // Enter belongs to the code field, not to the dialog's buttons.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return true;
            // A pasted code is taken at once.
            if (key->matches(QKeySequence::Paste)) {
                // The paste is done here and the event consumed, so the field does not paste a
                // second time.
                edHTML->paste();
                takeHTMLCode();
                return true;
            }
        } else if (e->type() == QEvent::ContextMenu) {
            // The field's standard menu is shown from here, so a paste chosen in it also takes the
            // code; the event is consumed so the default menu does not open too.
            std::unique_ptr<QMenu> menu(edHTML->createStandardContextMenu());
            QAction *chosen = menu->exec(static_cast<QContextMenuEvent *>(e)->globalPos());
            if (chosen && chosen->objectName() == QLatin1String("edit-paste"))
                takeHTMLCode();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmColorPickerDialog::SetLanguage(TLanguageID LanguageID)
{
    // The choice is stored in ApplicationSettings when there are settings.
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = LanguageID;
    // Exactly the language's button is checked, so the two act as a pair.
    btnGerman->setChecked(LanguageID == lIdGerman);
    btnEnglish->setChecked(LanguageID == lIdEnglish);
    ApplyLanguageTexts(LanguageID);
    setWindowTitle(txtColorSelector());
    lblOldColor->setText(txtCurrentColor());
    lblCurrentColor->setText(txtSelectedColor());
    lblCursorColor->setText(txtPreviewColor());
    cbWebSafeColors->setText(txtWebsaveColorsOnly());
    btnOK->setText(txtOK());
    btnCancel->setText(txtCancel());
}

} // namespace ovl
