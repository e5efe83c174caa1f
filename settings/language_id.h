#pragma once

// The interface language; stored as the settings object's FCurrentLanguageID.
// Header-only: the settings object stores it and the text table loads by it.
enum TLanguageID : int {
    lIdGerman = 0, // the default
    lIdEnglish = 1,
};
