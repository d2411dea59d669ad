// SPDX-License-Identifier: MIT
// The one table of a ball's lasting fields: each field of the ball beside
// the snapshot record's field that keeps it, how the figure text writes it,
// whether the text or the recovery file's extras carry it, and the values
// the editor holds in it (document/fieldTable.h). The figure text's writer
// and reader, the snapshot's readers and the recovery extras all walk it,
// so a new field is a row here (and its member in the ball and the record).
#pragma once

#include <array>
#include <tuple>

#include "document/fieldTable.h"
#include "document/snapshot.h"
#include "physics/entities.h"

namespace tumbla {

template <>
struct recordsOf<ball> {
    using fixed = ballFixed;
    using values = ballValues;
};

template <auto BallMember, auto RecordMember, textForm Form, fieldUse Use, valueRule Rule = valueRule::any>
using ballField = tableField<BallMember, RecordMember, Form, Use, Rule>;

// In the figure text's order; the recovery extras take theirs in the same
// order.
using ballFieldTable = std::tuple<
    ballField<&ball::number, &ballValues::number, textForm::ballNumber, fieldUse::textAndExtras>,
    ballField<&ball::mass, &ballValues::mass, textForm::real, fieldUse::text, valueRule::ballMass>,
    ballField<&ball::x, &ballValues::x, textForm::worldX, fieldUse::text, valueRule::worldValue>,
    ballField<&ball::y, &ballValues::y, textForm::worldY, fieldUse::text, valueRule::worldValue>,
    ballField<&ball::radius, &ballValues::radius, textForm::real, fieldUse::text, valueRule::ballRadius>,
    ballField<&ball::anchored, &ballValues::anchored, textForm::integer, fieldUse::text>,
    ballField<&ball::anchorX, &ballValues::anchorX, textForm::worldX, fieldUse::text, valueRule::worldValue>,
    ballField<&ball::anchorY, &ballValues::anchorY, textForm::worldY, fieldUse::text, valueRule::worldValue>,
    ballField<&ball::angleStrength, &ballValues::angleStrength, textForm::real, fieldUse::text, valueRule::angleStrength>,
    ballField<&ball::colour, &ballFixed::colour, textForm::colour, fieldUse::text>,
    ballField<&ball::kind, &ballValues::kind, textForm::kind, fieldUse::text>,
    ballField<&ball::rolls, &ballValues::rolls, textForm::integer, fieldUse::text>,
    ballField<&ball::vx, &ballValues::vx, textForm::real, fieldUse::extras, valueRule::worldValue>,
    ballField<&ball::vy, &ballValues::vy, textForm::real, fieldUse::extras, valueRule::worldValue>,
    ballField<&ball::prevX, &ballValues::prevX, textForm::real, fieldUse::extras, valueRule::worldValue>,
    ballField<&ball::prevY, &ballValues::prevY, textForm::real, fieldUse::extras, valueRule::worldValue>,
    ballField<&ball::screenX, &ballValues::screenX, textForm::real, fieldUse::extras, valueRule::finite>,
    ballField<&ball::screenY, &ballValues::screenY, textForm::real, fieldUse::extras, valueRule::finite>,
    ballField<&ball::screenRadius, &ballValues::screenRadius, textForm::real, fieldUse::extras, valueRule::nonNegative>>;

// visit(field) for every row, in the table's order.
template <typename Visit>
constexpr void forEachBallField(Visit&& visit) {
    forEachField<ballFieldTable>(visit);
}

// The snapshot's records of a ball.
inline void fillBallFixed(ballFixed& r, const ball& b) { fillFixedRecord<ballFieldTable>(r, b); }
inline void fillBallValues(ballValues& r, const ball& b) { fillValuesRecord<ballFieldTable>(r, b); }

// A ball given back every field its records keep (it names no other ball).
inline void restoreBallFields(ball& b, const ballFixed& fixed, const ballValues& values) {
    restoreFields<ballFieldTable>(b, fixed, values, std::array<ball*, ballReferenceCount<ballFieldTable>()>{});
}

// The fields the recovery extras carry, from a record of them onto a ball
// the figure text made. The record is the changing one, which every field
// the extras carry must be kept in.
inline void applyBallExtras(ball& b, const ballValues& extras) {
    forEachBallField([&](auto field) {
        using F = decltype(field);
        if constexpr (carries(F::use, fieldUse::extras)) {
            static_assert(!keptFixed<ball, F>, "a ball's extras are kept in its changing record");
            copyField(b.*F::onEntity, extras.*F::onRecord);
        }
    });
}

}  // namespace tumbla
