#pragma once
// Captions, titles and descriptions of the analysis views and the URL detail kinds.
#include <QString>
#include <optional>

enum class TextId : int;

namespace ovl {

class TDomainCrawler;

// Modes of GetStringFromID.
enum TViewTextMode {
    vtmTreeCaption = 0,        // node caption, with " [count]" where the view counts something
    vtmDetailTitle = 1,        // title of a URL detail kind
    vtmDetailDescription = 2,  // description of a URL detail kind
    vtmDescription = 3,        // description of a view or appendix page
    vtmTitle = 4,              // title of a view
    vtmReserved = 5,           // always empty
};

// The text of a view id, appendix page id or URL detail kind in the current interface
// language. Counts of mode 0 are read from the crawl controller at the call (0 without
// one) and written with the locale's thousands separator. An id outside its mode's table
// gives "Not translated yet - <id>"; a mode outside 0 to 5 and an id without texts give
// the empty text.
QString GetStringFromID(int ID, int Mode, const TDomainCrawler *crawler);

// The count a view's caption carries (its counter, FAdded or a list's size), or none
// when the caption stands alone.
std::optional<qint64> ViewCaptionCount(int ID, const TDomainCrawler *crawler);

// The tree caption of a view with the given count in place of its counter; the plain
// caption for a view whose caption carries no count.
QString TreeCaptionWithCount(int ID, qint64 count);

// The UI text of a text id given by its name ("txtURL_2"); none for an unknown name.
std::optional<TextId> textIdByName(const QString &name);
// Its text in the current language; empty for an unknown name.
QString textByName(const QString &name);

// The number written with the thousands separator of the user's locale.
QString formatCount(qint64 value);

} // namespace ovl
