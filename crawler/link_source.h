#pragma once
#include <QtGlobal>

namespace ovl {

// The kind of a link text handed to link discovery.
enum TLinkSource : quint16 {
    lsLinkTag = 1001,
    lsImgTag = 1002,
    lsATag = 1003,
    lsCSSUrl = 1004,
    lsXMLUrl = 1005,
    lsRefreshTag = 1006,
};

} // namespace ovl
