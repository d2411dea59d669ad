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
#include "document/screenCircles.h"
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
// order. The last rows are the ball's screen circle, which the editor keeps
// beside the figure (document/screenCircles.h) rather than on the ball.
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
    ballField<&screenCircle::x, &ballValues::screenX, textForm::real, fieldUse::extras, valueRule::finite>,
    ballField<&screenCircle::y, &ballValues::screenY, textForm::real, fieldUse::extras, valueRule::finite>,
    ballField<&screenCircle::radius, &ballValues::screenRadius, textForm::real, fieldUse::extras, valueRule::nonNegative>>;

// visit(field) for every row, in the table's order.
template <typename Visit>
constexpr void forEachBallField(Visit&& visit) {
    forEachField<ballFieldTable>(visit);
}

// The rows of the ball's screen circle, from and onto a changing record.
inline void fillCircleValues(ballValues& r, const screenCircle& c) {
    forEachBallField([&](auto field) {
        using F = decltype(field);
        if constexpr (keptOnEntity<screenCircle, F>) {
            static_assert(!keptFixed<ball, F>, "a ball's screen circle is kept in its changing record");
            copyField(r.*F::onRecord, c.*F::onEntity);
        }
    });
}
inline void restoreCircle(screenCircle& c, const ballValues& values) {
    forEachBallField([&](auto field) {
        using F = decltype(field);
        if constexpr (keptOnEntity<screenCircle, F>) copyField(c.*F::onEntity, values.*F::onRecord);
    });
}

// The snapshot's records of a ball, with its screen circle.
inline void fillBallFixed(ballFixed& r, const ball& b) { fillFixedRecord<ballFieldTable>(r, b); }
inline void fillBallValues(ballValues& r, const ball& b, const screenCircle& c) {
    fillValuesRecord<ballFieldTable>(r, b);
    fillCircleValues(r, c);
}

// A ball given back every field its records keep (it names no other ball),
// and its screen circle.
inline void restoreBallFields(ball& b, screenCircle& c, const ballFixed& fixed, const ballValues& values) {
    restoreFields<ballFieldTable>(b, fixed, values, std::array<ball*, ballReferenceCount<ballFieldTable>()>{});
    restoreCircle(c, values);
}

// The fields the recovery extras carry, from a record of them onto a ball
// the figure text made and onto its screen circle. The record is the
// changing one, which every field the extras carry must be kept in.
inline void applyBallExtras(ball& b, screenCircle& c, const ballValues& extras) {
    forEachBallField([&](auto field) {
        using F = decltype(field);
        if constexpr (carries(F::use, fieldUse::extras)) {
            static_assert(!keptFixed<ball, F>, "a ball's extras are kept in its changing record");
            if constexpr (keptOnEntity<ball, F>)
                copyField(b.*F::onEntity, extras.*F::onRecord);
            else
                copyField(c.*F::onEntity, extras.*F::onRecord);
        }
    });
}

}  // namespace tumbla
