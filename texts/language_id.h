#pragma once

// The interface language; stored as the settings object's FCurrentLanguageID.
// Header-only so that the settings code can use it without linking the texts.
enum TLanguageID : int {
    lIdGerman = 0, // the default
    lIdEnglish = 1,
};
