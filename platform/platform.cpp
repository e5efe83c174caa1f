// Anchor translation unit of ovl_platform; the services live in the sub-folders.
namespace ovl { const char *platformName() { return "ovl_platform"; } }
