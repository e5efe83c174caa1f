#pragma once
// The shared routines that show a window or hand something to the desktop.
#include "settings/language_id.h"

#include <QPixmap>
#include <QString>

class QComboBox;
class QWidget;

namespace ovl {

// Screen size and colour depth of the display that shows the given window (the
// primary screen without one); set once at start-up.
extern int ScreenWidth, ScreenHeight, ScreenColorDepth;
void ReadScreenMetrics(QWidget *Window);

// Opens an address or file with the desktop's handler (no shell). With AskFirst, an
// OK/Cancel box about the internet connection comes first; Cancel opens nothing.
void OpenURL(const QString &Target, bool AskFirst);
// Runs a program (a browser's command, possibly with its own arguments) with
// Parameters as one more argument, without a shell.
void OpenURLWithParams(const QString &Target, const QString &Parameters, bool AskFirst);

// Moves the box's text to the top of its items (inserting it when new) and keeps at
// most MaxCount items (no limit below 0).
void AddComboHistory(QComboBox *Combo, int MaxCount);

// The flag of an interface language, drawn at the given height (3:2).
QPixmap LanguageFlag(TLanguageID language, int height = 16);

} // namespace ovl
