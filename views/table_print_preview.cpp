/*
 * Builds the table print settings dialog: three tabs of check boxes, combo boxes and millimetre
 * spin boxes, a live preview of the first page, and buttons for language, defaults, printing and
 * closing. The settings live in the TablePageSetup that Grid points to. UpdateControls copies it
 * into the controls, and a change to any of those controls runs UpdatePreviewer, which writes them
 * back and repaints the preview. The Loading and Updating flags keep those two from setting each
 * other off. Captions are stored as text ids and looked up again by SetLanguage, which also
 * refills the combo boxes.
 */
#include "views/table_print_preview.h"

#include "texts/texts.h"
#include "views/view_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ovl {

namespace {

// Draws the preview image, kept to the page's proportions, on white.
class PreviewBox : public QWidget
{
public:
    explicit PreviewBox(TfrmTablePrintPreview *owner) : QWidget(owner), m_owner(owner)
    {
        setMinimumSize(320, 240);
    }

protected:
    // Renders the page image again on every paint. The box stays white while there are no settings
    // or controls are loading.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (!m_owner->Grid || m_owner->Loading)
            return;
        const QImage page = m_owner->previewImage();
        QSize size = page.size();
        // A4 landscape at 96 dpi is 1122 x 793. In a 600 x 400 box it is fitted into 592 x 392,
        // giving about 554 x 392, centred at x = 23.
        size.scale(this->size() - QSize(8, 8), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, page);
        p.setPen(Qt::gray);
        // Shrunk by one pixel so the frame lies on the image's own pixels.
        p.drawRect(target.adjusted(0, 0, -1, -1));
    }

private:
    TfrmTablePrintPreview *m_owner;
};

// Text ids in the order of TablePrintPosition, so a combo box index is the enum value itself.
// kFits follows TableFitMode, and kBorders the borderStyle numbers.
const char *const kPositions[] = {"txtNone_3",    "txtTopLeft",     "txtTopRight",    "txtTopCenter",
                                  "txtBottomLeft", "txtBottomRight", "txtBottomCenter"};
const char *const kFits[] = {"txtNever_2", "txtGrowToFit", "txtShrinkToFit", "txtAlways_2"};
const char *const kBorders[] = {"txtSolid", "txtDashed", "txtDotted", "txtDashDot", "txtDashDotDot", "txtNone_2"};
// Index 1 is landscape, as UpdateControls and UpdatePreviewer both read it.
const char *const kOrientations[] = {"txtPortrait", "txtLandscape"};

// Refills a combo box with translated texts and keeps the selected index. Signals are blocked so
// that clearing and the passing index changes do not run UpdatePreviewer. On the first fill the
// index stays -1 until UpdateControls sets it.
template <size_t N>
void fillItems(QComboBox *box, const char *const (&ids)[N])
{
    const int index = box->currentIndex();
    const QSignalBlocker block(box);
    box->clear();
    for (const char *id : ids)
        box->addItem(textByName(QString::fromLatin1(id)));
    box->setCurrentIndex(index);
}

// Millimetres from a spin box to tenths, rounded half away from zero: 12.34 gives 123, 2.5 gives
// 25.
int tenths(double mm) { return int(std::lround(mm * 10)); }

} // namespace

// The dialog opens at three quarters of the given screen size. The settings and buttons go in the
// left column, and the preview takes the stretch on the right.
TfrmTablePrintPreview::TfrmTablePrintPreview(QWidget *parent, QSize screenSize) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmTablePrintPreview"));
    resize(int(std::lround(screenSize.width() * 0.75)), int(std::lround(screenSize.height() * 0.75)));
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 0);
    PreviewPaintBox = new PreviewBox(this);
    main->addWidget(PreviewPaintBox, 1);

    AnalysisPager = new QTabWidget(this);
    left->addWidget(AnalysisPager);
    // Each creator below records its widget with a text id for SetLanguage and connects its change
    // signal to UpdatePreviewer.
    auto check = [this](QCheckBox *&box, const char *name, const char *text, QLayout *into) {
        box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(name));
        m_captions.emplace_back(box, QString::fromLatin1(text));
        into->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { UpdatePreviewer(); });
    };
    // With colon set, ":" is appended to the label's id. SetLanguage strips it before the lookup
    // and adds it back to the text.
    auto combo = [this](QComboBox *&box, const char *name, const char *label, bool colon, QFormLayout *into) {
        box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        auto *l = new QLabel(this);
        m_labels.emplace_back(l, QString::fromLatin1(label) + (colon ? QStringLiteral(":") : QString()));
        into->addRow(l, box);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { UpdatePreviewer(); });
    };
    auto spin = [this](QDoubleSpinBox *&box, const char *name, const char *label, bool colon, QFormLayout *into) {
        box = new QDoubleSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setDecimals(1);
        box->setSingleStep(0.1);
        // 0 to 100 mm in 0.1 mm steps, matching the whole tenths stored in the setup.
        box->setRange(0, 100);
        box->setSuffix(QStringLiteral(" mm"));
        auto *l = new QLabel(this);
        m_labels.emplace_back(l, QString::fromLatin1(label) + (colon ? QStringLiteral(":") : QString()));
        into->addRow(l, box);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, box](double v) {
            // An emptied box or one at its maximum waits for another change.
            if (!box->cleanText().isEmpty() && v < box->maximum())
                UpdatePreviewer();
        });
    };
    // Group boxes are stacked in the page's vertical layout, and their titles are set later from
    // the recorded id.
    auto group = [this](QWidget *page, const char *title) {
        auto *g = new QGroupBox(page);
        m_captions.emplace_back(g, QString::fromLatin1(title));
        page->layout()->addWidget(g);
        return g;
    };

    // Page General.
    auto *pGeneral = new QWidget(this);
    pGeneral->setObjectName(QStringLiteral("pGeneral"));
    pGeneral->setLayout(new QVBoxLayout);
    QGroupBox *general = group(pGeneral, "txtGeneral_11");
    auto *gl = new QVBoxLayout(general);
    check(cbTablePrintSettingsRepeatFixedRows, "cbTablePrintSettingsRepeatFixedRows", "txtRepeatHeaderOnEachPage", gl);
    check(cbTablePrintSettingsAutoSizeRows, "cbTablePrintSettingsAutoSizeRows", "txtAutoSizeRows", gl);
    check(cbTablePrintSettingsCenterOnPage, "cbTablePrintSettingsCenterOnPage", "txtCenterOnPage", gl);
    check(cbTablePrintSettingsPrintGraphics, "cbTablePrintSettingsPrintGraphics", "txtPrintGraphics", gl);
    check(cbTablePrintSettingsAutoSizeColumns, "cbTablePrintSettingsAutoSizeColumns", "txtAutoSizeColumns_2", gl);
    auto *fitForm = new QFormLayout;
    gl->addLayout(fitForm);
    combo(cbTableGeneralPrintFitToPage, "cbTableGeneralPrintFitToPage", "txtFitToPage", false, fitForm);
    QGroupBox *border = group(pGeneral, "txtBorder");
    auto *bl = new QFormLayout(border);
    combo(cbTableGeneralPrintBorderStyle, "cbTableGeneralPrintBorderStyle", "txtBorderStyle", true, bl);
    QGroupBox *printer = group(pGeneral, "txtPrinterSelection");
    auto *pl = new QFormLayout(printer);
    // The system's printers, with the default one preselected when it is listed. With no printers
    // the box is empty and selectedPrinter returns an empty name.
    cbPrinteSelection = new QComboBox(this);
    cbPrinteSelection->setObjectName(QStringLiteral("cbPrinteSelection"));
    cbPrinteSelection->addItems(QPrinterInfo::availablePrinterNames());
    const int def = cbPrinteSelection->findText(QPrinterInfo::defaultPrinterName());
    if (def >= 0)
        cbPrinteSelection->setCurrentIndex(def);
    auto *printerLabel = new QLabel(this);
    // The id ends with ":", so SetLanguage looks up "txtPrinter" and appends the colon.
    m_labels.emplace_back(printerLabel, QStringLiteral("txtPrinter:"));
    pl->addRow(printerLabel, cbPrinteSelection);
    btnPrinterSetup = new QPushButton(this);
    btnPrinterSetup->setObjectName(QStringLiteral("btnPrinterSetup"));
    m_captions.emplace_back(btnPrinterSetup, QStringLiteral("txtPrinterSetup"));
    pl->addRow(btnPrinterSetup);
    connect(btnPrinterSetup, &QPushButton::clicked, this, [this] { btnPrinterSetupClick(); });
    // Pushes the groups to the top of the tab.
    pGeneral->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Page Page.
    auto *pPage = new QWidget(this);
    pPage->setObjectName(QStringLiteral("pPage"));
    pPage->setLayout(new QVBoxLayout);
    auto *orientationForm = new QFormLayout(group(pPage, "txtOrientation_2"));
    combo(cbTablePrintPageOrientation, "cbTablePrintPageOrientation", "txtOrientation_2", true, orientationForm);
    auto *margins = new QFormLayout(group(pPage, "txtMargins"));
    spin(seTablePrintSettingsTopMargin, "seTablePrintSettingsTopMargin", "txtTopMarginMm", true, margins);
    spin(seTablePrintSettingsLeftMargin, "seTablePrintSettingsLeftMargin", "txtLeftMarginMm", true, margins);
    spin(seTablePrintSettingsBottomMargin, "seTablePrintSettingsBottomMargin", "txtBottomMarginMm", true, margins);
    spin(seTablePrintSettingsRightMargin, "seTablePrintSettingsRightMargin", "txtRightMarginMm", true, margins);
    auto *spacing = new QFormLayout(group(pPage, "txtSpacing"));
    spin(seTablePrintSettingsColumnSpacing, "seTablePrintSettingsColumnSpacing", "txtColumnSpacingMm", true, spacing);
    spin(seTablePrintSettingsRowSpacing, "seTablePrintSettingsRowSpacing", "txtRowSpacingMm", true, spacing);
    pPage->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Page Header/Footer.
    auto *pHeaderFooter = new QWidget(this);
    pHeaderFooter->setObjectName(QStringLiteral("pHeaderFooter"));
    pHeaderFooter->setLayout(new QVBoxLayout);
    auto *title = new QFormLayout(group(pHeaderFooter, "txtTitle_3"));
    combo(cbTableGeneralPrintTitlePosition, "cbTableGeneralPrintTitlePosition", "txtTitlePosition", true, title);
    spin(seTablePrintSettingsTitleSpacing, "seTablePrintSettingsTitleSpacing", "txtSpacing_2", false, title);
    auto *numbers = new QFormLayout(group(pHeaderFooter, "txtPageNumbers"));
    combo(cbTableGeneralPrintPageNumberPosition, "cbTableGeneralPrintPageNumberPosition", "txtPosition", true, numbers);
    auto *dateTime = new QFormLayout(group(pHeaderFooter, "txtDateTime_2"));
    combo(cbTableGeneralPrintDatePosition, "cbTableGeneralPrintDatePosition", "txtDatePosition", true, dateTime);
    combo(cbTableGeneralPrintTimePosition, "cbTableGeneralPrintTimePosition", "txtTimePosition", true, dateTime);
    pHeaderFooter->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Tab titles are left empty here and set by SetLanguage by index 0 to 2, so the tab order must
    // stay as it is.
    AnalysisPager->addTab(pGeneral, QString());
    AnalysisPager->addTab(pPage, QString());
    AnalysisPager->addTab(pHeaderFooter, QString());

    // Buttons.
    auto *languages = new QHBoxLayout;
    // The language buttons keep fixed labels. SetLanguage sets which of them is checked.
    btnGerman = new QToolButton(this);
    btnGerman->setText(QStringLiteral("DE"));
    btnGerman->setCheckable(true);
    btnEnglish = new QToolButton(this);
    btnEnglish->setText(QStringLiteral("EN"));
    btnEnglish->setCheckable(true);
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    languages->addWidget(btnGerman);
    languages->addWidget(btnEnglish);
    languages->addWidget(btnHelp);
    languages->addStretch();
    // OpenHelp is an optional callback, and the button does nothing while it is unset.
    connect(btnHelp, &QToolButton::clicked, this, [this] {
        if (OpenHelp)
            OpenHelp();
    });
    left->addLayout(languages);
    connect(btnGerman, &QToolButton::clicked, this, [this] { SetLanguage(lIdGerman); });
    connect(btnEnglish, &QToolButton::clicked, this, [this] { SetLanguage(lIdEnglish); });
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](QPushButton *&b, const char *name, const char *text) {
        b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        m_captions.emplace_back(b, QString::fromLatin1(text));
        buttons->addWidget(b);
    };
    button(btnDefaults, "btnDefaults", "txtDefaults");
    button(btnPrint, "btnPrint", "txtPrint");
    button(btnOK, "btnOK", "txtOK");
    button(btnCancel, "btnCancel", "txtCancel");
    left->addLayout(buttons);
    connect(btnDefaults, &QPushButton::clicked, this, [this] { btnDefaultsClick(); });
    // OK and Print both write the controls into Grid before closing, so the caller reads current
    // settings. Print closes with PrintResult instead of Accepted.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        UpdatePreviewer();
        done(QDialog::Accepted);
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        UpdatePreviewer();
        done(PrintResult);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Fill the boxes' items once so that their indexes can be set.
    fillItems(cbTableGeneralPrintFitToPage, kFits);
    fillItems(cbTableGeneralPrintBorderStyle, kBorders);
    fillItems(cbTablePrintPageOrientation, kOrientations);
    // All four place boxes share the same item list.
    for (QComboBox *b : {cbTableGeneralPrintTitlePosition, cbTableGeneralPrintPageNumberPosition,
                         cbTableGeneralPrintDatePosition, cbTableGeneralPrintTimePosition})
        fillItems(b, kPositions);
}

QString TfrmTablePrintPreview::selectedPrinter() const { return cbPrinteSelection->currentText(); }

// Stores the choice in ApplicationSettings when there is one and applies that language's text
// table. It then retranslates every recorded caption and label, the tab titles and the combo box
// items. Any language other than German checks the English button.
void TfrmTablePrintPreview::SetLanguage(TLanguageID LanguageID)
{
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = LanguageID;
    btnGerman->setChecked(LanguageID == lIdGerman);
    btnEnglish->setChecked(LanguageID != lIdGerman);
    if (LanguageID == lIdGerman)
        ApplyGermanTexts();
    else
        ApplyEnglishTexts();
    setWindowTitle(QStringLiteral(" ") + textByName(QStringLiteral("txtPrintPreviewTable")));
    // Only buttons and group boxes are recorded here. Other widget types are left untouched.
    for (auto &[widget, id] : m_captions) {
        const QString text = textByName(id);
        if (auto *b = qobject_cast<QAbstractButton *>(widget))
            b->setText(text);
        else if (auto *g = qobject_cast<QGroupBox *>(widget))
            g->setTitle(text);
    }
    for (auto &[label, id] : m_labels) {
        const bool colon = id.endsWith(QLatin1Char(':'));
        label->setText(textByName(colon ? id.chopped(1) : id) + (colon ? QStringLiteral(":") : QString()));
    }
    AnalysisPager->setTabText(0, textByName(QStringLiteral("txtGeneral_10")));
    AnalysisPager->setTabText(1, textByName(QStringLiteral("txtPage_2")));
    AnalysisPager->setTabText(2, textByName(QStringLiteral("txtHeaderFooter")));
    // Refilling keeps each selected index, so the settings survive a language change.
    fillItems(cbTableGeneralPrintFitToPage, kFits);
    fillItems(cbTableGeneralPrintBorderStyle, kBorders);
    fillItems(cbTablePrintPageOrientation, kOrientations);
    for (QComboBox *b : {cbTableGeneralPrintTitlePosition, cbTableGeneralPrintPageNumberPosition,
                         cbTableGeneralPrintDatePosition, cbTableGeneralPrintTimePosition})
        fillItems(b, kPositions);
}

// Both flags are set so that every setter's signal makes UpdatePreviewer return at once, instead
// of writing half-loaded controls back into Grid. Loading also keeps the preview blank meanwhile.
void TfrmTablePrintPreview::UpdateControls()
{
    if (!Grid)
        return;
    Loading = Updating = true;
    const TablePageSetup &g = *Grid;
    cbTableGeneralPrintBorderStyle->setCurrentIndex(g.borderStyle);
    cbTablePrintSettingsCenterOnPage->setChecked(g.centerOnPage);
    cbTablePrintSettingsAutoSizeColumns->setChecked(g.autoSizeColumns);
    cbTablePrintSettingsAutoSizeRows->setChecked(g.autoSizeRows);
    cbTablePrintSettingsRepeatFixedRows->setChecked(g.repeatHeader);
    cbTablePrintSettingsPrintGraphics->setChecked(g.printGraphics);
    cbTableGeneralPrintFitToPage->setCurrentIndex(g.fitToPage);
    cbTableGeneralPrintDatePosition->setCurrentIndex(g.datePosition);
    cbTableGeneralPrintTimePosition->setCurrentIndex(g.timePosition);
    cbTableGeneralPrintTitlePosition->setCurrentIndex(g.titlePosition);
    cbTableGeneralPrintPageNumberPosition->setCurrentIndex(g.pageNumberPosition);
    cbTablePrintPageOrientation->setCurrentIndex(g.landscape ? 1 : 0);
    // Tenths of a millimetre are shown as millimetres: 125 becomes 12.5 mm.
    seTablePrintSettingsTopMargin->setValue(g.topMargin / 10.0);
    seTablePrintSettingsLeftMargin->setValue(g.leftMargin / 10.0);
    seTablePrintSettingsBottomMargin->setValue(g.bottomMargin / 10.0);
    seTablePrintSettingsRightMargin->setValue(g.rightMargin / 10.0);
    seTablePrintSettingsColumnSpacing->setValue(g.columnSpacing / 10.0);
    seTablePrintSettingsRowSpacing->setValue(g.rowSpacing / 10.0);
    seTablePrintSettingsTitleSpacing->setValue(g.titleSpacing / 10.0);
    Loading = Updating = false;
}

// Writes every control back into Grid, then schedules a repaint. It does nothing during loading or
// while it is already running.
void TfrmTablePrintPreview::UpdatePreviewer()
{
    if (!Grid || Loading || Updating)
        return;
    Updating = true;
    TablePageSetup &g = *Grid;
    g.borderStyle = cbTableGeneralPrintBorderStyle->currentIndex();
    g.centerOnPage = cbTablePrintSettingsCenterOnPage->isChecked();
    g.fitToPage = cbTableGeneralPrintFitToPage->currentIndex();
    g.autoSizeColumns = cbTablePrintSettingsAutoSizeColumns->isChecked();
    g.autoSizeRows = cbTablePrintSettingsAutoSizeRows->isChecked();
    g.repeatHeader = cbTablePrintSettingsRepeatFixedRows->isChecked();
    g.printGraphics = cbTablePrintSettingsPrintGraphics->isChecked();
    g.datePosition = cbTableGeneralPrintDatePosition->currentIndex();
    g.timePosition = cbTableGeneralPrintTimePosition->currentIndex();
    // The title comes from ViewTitle, not from a control.
    g.title = ViewTitle;
    g.titlePosition = cbTableGeneralPrintTitlePosition->currentIndex();
    g.titleSpacing = tenths(seTablePrintSettingsTitleSpacing->value());
    // With no separator the page number reads just "n", even when a total is known.
    g.pageNumberSeparator.clear();
    g.pageNumberPosition = cbTableGeneralPrintPageNumberPosition->currentIndex();
    g.rowSpacing = tenths(seTablePrintSettingsRowSpacing->value());
    g.columnSpacing = tenths(seTablePrintSettingsColumnSpacing->value());
    g.topMargin = tenths(seTablePrintSettingsTopMargin->value());
    g.leftMargin = tenths(seTablePrintSettingsLeftMargin->value());
    g.bottomMargin = tenths(seTablePrintSettingsBottomMargin->value());
    g.rightMargin = tenths(seTablePrintSettingsRightMargin->value());
    g.landscape = cbTablePrintPageOrientation->currentIndex() == 1;
    Updating = false;
    // Only schedules a repaint. The new image is drawn in the next paint event.
    ClearPreview();
}

void TfrmTablePrintPreview::ClearPreview() { PreviewPaintBox->update(); }

// The image is a non-paged device, so the paginator refuses the first row that overflows, the loop
// stops and only the first page is drawn. PreviewRows also serve as the sample for sizing the
// columns.
QImage TfrmTablePrintPreview::previewImage() const
{
    if (!Grid)
        return {};
    // The page at 96 dots per inch.
    const QSizeF mm = Grid->pageLayout().fullRect(QPageLayout::Millimeter).size();
    // A4 portrait, 210 x 297 mm, gives 793 x 1122 pixels.
    QImage page(QSize(int(mm.width() / 25.4 * 96), int(mm.height() / 25.4 * 96)), QImage::Format_RGB32);
    // 3780 dots per metre is 96 per inch, so the logical dpi the paginator reads matches the size
    // chosen above.
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    page.fill(Qt::white);
    QPainter p(&page);
    TablePaginator pages(&page, &p, *Grid, PreviewHeaders, PreviewRows, PreviewWidths);
    for (const QStringList &row : PreviewRows)
        if (!pages.addRow(row))
            break;
    // Draws the header even when there are no rows.
    pages.finish();
    return page;
}

// Replaces Grid with the stored settings, then sets the title and clears the separator as
// UpdatePreviewer does. It reloads the controls from the result and repaints.
void TfrmTablePrintPreview::btnDefaultsClick()
{
    if (!Grid || !StoredSettings)
        return;
    Updating = true;
    *Grid = StoredSettings();
    Grid->title = ViewTitle;
    Grid->pageNumberSeparator.clear();
    Updating = false;
    UpdateControls();
    ClearPreview();
}

// Returns the printer from the last confirmed set-up only while its name still matches the
// selected printer, or when no printer is selected. Otherwise it returns null.
std::shared_ptr<QPrinter> TfrmTablePrintPreview::configuredPrinter() const
{
    if (m_configured && (selectedPrinter().isEmpty() || m_configured->printerName() == selectedPrinter()))
        return m_configured;
    return nullptr;
}

// A new high-resolution printer is made on every click and kept only when the set-up dialog
// returns true. Either way, the printer box and the orientation box then follow that printer
// object.
void TfrmTablePrintPreview::btnPrinterSetupClick()
{
    auto configured = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrinter &printer = *configured;
    if (!selectedPrinter().isEmpty())
        printer.setPrinterName(selectedPrinter());
    // What the set-up chose (paper, copies, range, duplex, a file) is what Print uses.
    if (PrinterSetupDialog && PrinterSetupDialog(printer))
        m_configured = configured;
    const int at = cbPrinteSelection->findText(printer.printerName());
    if (at >= 0)
        cbPrinteSelection->setCurrentIndex(at);
    // With signals blocked, Grid is not written here. The orientation reaches Grid on the next
    // UpdatePreviewer.
    const QSignalBlocker block(cbTablePrintPageOrientation);
    cbTablePrintPageOrientation->setCurrentIndex(printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
}

// On every show it applies the texts and loads the controls from Grid. It then writes them back,
// which sets the title and clears the separator, and repaints. Without ApplicationSettings the
// language is English.
void TfrmTablePrintPreview::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    SetLanguage(ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdEnglish);
    UpdateControls();
    UpdatePreviewer();
    btnOK->setFocus();
}

} // namespace ovl
