#pragma once
// The generated table columns (UTF-8), indexed by TextId. Internal to the texts library.

namespace ovl::texts::data {
extern const int kCount;
extern const char *const kIds[];
extern const char *const kEnglish[];
extern const char *const kGerman[];
extern const char *const kOrigin[];
} // namespace ovl::texts::data
