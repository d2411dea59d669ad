// SPDX-License-Identifier: MIT
// The one table of a tension's lasting fields (document/fieldTable.h): the
// figure text's writer and reader and the snapshot's readers walk it, so a
// new field is a row here (and its member in the tension and the record).
#pragma once

#include <tuple>

#include "document/fieldTable.h"
#include "document/snapshot.h"
#include "physics/entities.h"

namespace tumbla {

template <>
struct recordsOf<tension> {
    using fixed = tensionFixed;
    using values = tensionValues;
};

// In the figure text's order.
using tensionFieldTable = std::tuple<
    tableField<&tension::ballA, &tensionFixed::ballA, textForm::ballReference, fieldUse::text>,
    tableField<&tension::centre, &tensionFixed::centre, textForm::ballReference, fieldUse::text>,
    tableField<&tension::ballB, &tensionFixed::ballB, textForm::ballReference, fieldUse::text>,
    tableField<&tension::restAngle, &tensionFixed::restAngle, textForm::real, fieldUse::text, valueRule::finite>,
    tableField<&tension::strength, &tensionValues::strength, textForm::real, fieldUse::text,
               valueRule::angleStrength>>;

}  // namespace tumbla
