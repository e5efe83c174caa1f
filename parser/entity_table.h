#pragma once
#include <QStringView>
#include <cstddef>

// The named character references of HTML 4.01 (Latin-1, symbols, special):
// 252 entries, each written with its "&" and ";" in exact letter case.
struct TEntityEntry
{
    const char16_t *Name;
    char16_t Code;
};

// The whole table, in the order of the three entity sets.
const TEntityEntry *EntityTableEntries(std::size_t *count);

// The code of the reference Name ("&amp;"), exact case, or 0 when Name is none.
// Safe to call from any thread; the table never changes once built.
char16_t LookUpEntity(QStringView Name);

// The table is built on first use; building it early keeps that first use off
// the worker threads. Freeing is left to the end of the process.
void BuildEntityTable();
void FreeEntityTable();
