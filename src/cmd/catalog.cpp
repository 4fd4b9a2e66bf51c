#include "cmd/catalog.hpp"

namespace zed::cmd {

// In catalog_data.cpp, beside the rows.
rt::List<CatalogEntry> buildCCatalog();

namespace {
constinit rt::ModuleConst<rt::List<CatalogEntry>> cCatalog{"cmd.cCatalog", &buildCCatalog};
} // namespace

const rt::List<CatalogEntry>& getCCatalog() { return cCatalog(); }

std::optional<rt::Str> catalogTitle(const rt::Str& name) {
    for (const CatalogEntry& e : getCCatalog())
        if (e.name == name) return e.title;
    return std::nullopt;
}

} // namespace zed::cmd
