// SPDX-License-Identifier: MIT
// The one table of a ball's lasting fields: each field of the ball beside
// the snapshot record's field that keeps it, how the figure text writes it,
// and whether the text or the recovery file's extras carry it. The figure
// text's writer and reader, the snapshot's readers and the recovery
// extras all walk it, so a new field is a row here (and its member in the
// ball and the record).
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "document/snapshot.h"
#include "physics/entities.h"

namespace tumbla {

// How the figure text writes a field. A world position is a real that
// "Add Object" reads as an offset from the point it places the figure at.
// The ball's number is an integer that a read adds its offset to, and that
// a writer may number otherwise (by place, or within a part).
enum class textForm { ballNumber, integer, real, worldX, worldY, kind, colour };

// Where a field goes besides the snapshot, which keeps every field.
enum class fieldUse : unsigned { snapshotOnly = 0, text = 1, extras = 2, textAndExtras = 3 };

constexpr bool carries(fieldUse use, fieldUse part) {
    return (static_cast<unsigned>(use) & static_cast<unsigned>(part)) != 0;
}

template <auto BallMember, auto RecordMember, textForm Form, fieldUse Use>
struct ballField {
    static constexpr auto onBall = BallMember;
    static constexpr auto onRecord = RecordMember;
    static constexpr textForm form = Form;
    static constexpr fieldUse use = Use;
};

// In the figure text's order; the recovery extras take theirs in the same
// order.
using ballFieldTable = std::tuple<
    ballField<&ball::number, &ballValues::number, textForm::ballNumber, fieldUse::textAndExtras>,
    ballField<&ball::mass, &ballValues::mass, textForm::real, fieldUse::text>,
    ballField<&ball::x, &ballValues::x, textForm::worldX, fieldUse::text>,
    ballField<&ball::y, &ballValues::y, textForm::worldY, fieldUse::text>,
    ballField<&ball::radius, &ballValues::radius, textForm::real, fieldUse::text>,
    ballField<&ball::anchored, &ballValues::anchored, textForm::integer, fieldUse::text>,
    ballField<&ball::anchorX, &ballValues::anchorX, textForm::worldX, fieldUse::text>,
    ballField<&ball::anchorY, &ballValues::anchorY, textForm::worldY, fieldUse::text>,
    ballField<&ball::angleStrength, &ballValues::angleStrength, textForm::real, fieldUse::text>,
    ballField<&ball::colour, &ballFixed::colour, textForm::colour, fieldUse::text>,
    ballField<&ball::kind, &ballValues::kind, textForm::kind, fieldUse::text>,
    ballField<&ball::rolls, &ballValues::rolls, textForm::integer, fieldUse::text>,
    ballField<&ball::vx, &ballValues::vx, textForm::real, fieldUse::extras>,
    ballField<&ball::vy, &ballValues::vy, textForm::real, fieldUse::extras>,
    ballField<&ball::prevX, &ballValues::prevX, textForm::real, fieldUse::extras>,
    ballField<&ball::prevY, &ballValues::prevY, textForm::real, fieldUse::extras>,
    ballField<&ball::screenX, &ballValues::screenX, textForm::real, fieldUse::extras>,
    ballField<&ball::screenY, &ballValues::screenY, textForm::real, fieldUse::extras>,
    ballField<&ball::screenRadius, &ballValues::screenRadius, textForm::real, fieldUse::extras>>;

// visit(field) for every row, in the table's order.
template <typename Visit>
constexpr void forEachBallField(Visit&& visit) {
    std::apply([&](auto... field) { (visit(field), ...); }, ballFieldTable{});
}

template <typename Member>
struct classOfMember;
template <typename Class, typename T>
struct classOfMember<T Class::*> {
    using type = Class;
};

// Whether a row's record field is one of the fixed fields.
template <typename Field>
constexpr bool keptFixed =
    std::is_same_v<typename classOfMember<std::remove_cv_t<decltype(Field::onRecord)>>::type,
                   ballFixed>;

// The record of a row's field, the fixed or the changing one.
template <typename Field>
constexpr const auto& recordField(const ballFixed& fixed, const ballValues& values) {
    if constexpr (keptFixed<Field>)
        return fixed.*Field::onRecord;
    else
        return values.*Field::onRecord;
}

// A field copied between the ball and its record: colours element by
// element, kinds through their number.
template <typename To, typename From>
void copyField(To& to, const From& from) {
    if constexpr (std::is_array_v<To>)
        std::copy_n(from, std::extent_v<To>, to);
    else
        to = static_cast<To>(from);
}

// The snapshot's records of a ball.
inline void fillBallFixed(ballFixed& r, const ball& b) {
    forEachBallField([&](auto field) {
        using F = decltype(field);
        if constexpr (keptFixed<F>) copyField(r.*F::onRecord, b.*F::onBall);
    });
    r.unused = 0;
}

inline void fillBallValues(ballValues& r, const ball& b) {
    forEachBallField([&](auto field) {
        using F = decltype(field);
        if constexpr (!keptFixed<F>) copyField(r.*F::onRecord, b.*F::onBall);
    });
}

// A ball given back every field its records keep.
inline void restoreBallFields(ball& b, const ballFixed& fixed, const ballValues& values) {
    forEachBallField([&](auto field) {
        using F = decltype(field);
        copyField(b.*F::onBall, recordField<F>(fixed, values));
    });
}

// The fields the recovery extras carry, from a record of them onto a ball
// the figure text made.
inline void applyBallExtras(ball& b, const ballValues& extras) {
    forEachBallField([&](auto field) {
        using F = decltype(field);
        if constexpr (carries(F::use, fieldUse::extras))
            copyField(b.*F::onBall, extras.*F::onRecord);
    });
}

}  // namespace tumbla
