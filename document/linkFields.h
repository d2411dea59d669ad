// SPDX-License-Identifier: MIT
// The one table of a link's lasting fields (document/fieldTable.h): the
// figure text's writer and reader, the snapshot's readers and the recovery
// extras of virtual links all walk it, so a new field is a row here (and
// its member in the link and the record). A virtual link is a link whose
// text names only its balls; the recovery extras carry the rest of its look.
#pragma once

#include <tuple>

#include "document/fieldTable.h"
#include "document/snapshot.h"
#include "physics/entities.h"

namespace tumbla {

template <>
struct recordsOf<link> {
    using fixed = linkFixed;
    using values = linkValues;
};

// In the figure text's order; the recovery extras take theirs in the same
// order. The extras ask less of a virtual link's look than the figure asks
// of a link: only that its rest length and its width be sizes.
using linkFieldTable = std::tuple<
    tableField<&link::ballA, &linkFixed::ballA, textForm::ballReference, fieldUse::text>,
    tableField<&link::ballB, &linkFixed::ballB, textForm::ballReference, fieldUse::text>,
    tableField<&link::restLength, &linkValues::restLength, textForm::real, fieldUse::textAndExtras,
               valueRule::worldValue, valueRule::nonNegativeWorldValue>,
    tableField<&link::width, &linkValues::width, textForm::real, fieldUse::textAndExtras, valueRule::linkWidth,
               valueRule::nonNegative>,
    tableField<&link::colour, &linkFixed::colour, textForm::colour, fieldUse::textAndExtras>,
    tableField<&link::kind, &linkValues::kind, textForm::kind, fieldUse::text>>;

// What the recovery extras keep of a virtual link: its snapshot records,
// of which they fill the fields the figure text leaves out.
struct virtualLinkLook : linkFixed, linkValues {};

// The fields the recovery extras carry, onto a virtual link the figure
// text made.
inline void applyLinkExtras(link& l, const virtualLinkLook& extras) {
    forEachField<linkFieldTable>([&](auto field) {
        using F = decltype(field);
        if constexpr (carries(F::use, fieldUse::extras))
            copyField(l.*F::onEntity, extras.*F::onRecord);
    });
}

}  // namespace tumbla
