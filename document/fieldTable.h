// SPDX-License-Identifier: MIT
// What every record's field table is made of: a row names an entity's field
// beside the snapshot record's field that keeps it, how the figure text
// writes it, where else it goes, and which values of it the editor holds.
// The tables themselves are ballFields.h, linkFields.h and tensionFields.h;
// the figure text, the snapshot and the recovery file walk them, so a new
// field is a row in its table (and its member in the entity and the record).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "physics/entities.h"

namespace tumbla {

// How the figure text writes a field. A world position is a real that
// "Add Object" reads as an offset from the point it places the figure at.
// The ball's number is an integer that a read adds its offset to, and that
// a writer may number otherwise (by place, or within a part). A ball
// reference (a link's or a tension's ball) is the number of the ball it
// names, which the snapshot keeps as the ball's serial number.
enum class textForm { ballNumber, ballReference, integer, real, worldX, worldY, kind, colour };

// Where a field goes besides the snapshot, which keeps every field. The
// recovery file's extras carry the fields the figure text leaves out: of
// every ball, and of every virtual link, whose text names only its balls.
enum class fieldUse : unsigned { snapshotOnly = 0, text = 1, extras = 2, textAndExtras = 3 };

constexpr bool carries(fieldUse use, fieldUse part) {
    return (static_cast<unsigned>(use) & static_cast<unsigned>(part)) != 0;
}

// The values of a field the editor ever holds; a recovery file holding any
// other is refused. World values are finite and no larger than any
// position the editor makes; the named ranges are those of
// physics/valueLimits.h.
enum class valueRule {
    any,
    finite,
    nonNegative,  // finite and not below zero
    worldValue,
    nonNegativeWorldValue,
    ballRadius,
    ballMass,
    angleStrength,
    linkWidth,
};

// One row of a table. KeptRule is what the figure holds; ExtrasRule, what
// the recovery extras may carry, is the same unless the row says otherwise.
template <auto EntityMember, auto RecordMember, textForm Form, fieldUse Use, valueRule KeptRule = valueRule::any,
          valueRule ExtrasRule = KeptRule>
struct tableField {
    static constexpr auto onEntity = EntityMember;
    static constexpr auto onRecord = RecordMember;
    static constexpr textForm form = Form;
    static constexpr fieldUse use = Use;
    static constexpr valueRule keptRule = KeptRule;
    static constexpr valueRule extrasRule = ExtrasRule;
};

// visit(field) for every row of a table (a std::tuple of rows), in order.
template <typename Table, typename Visit>
constexpr void forEachField(Visit&& visit) {
    std::apply([&](auto... field) { (visit(field), ...); }, Table{});
}

template <typename Member>
struct classOfMember;
template <typename Class, typename T>
struct classOfMember<T Class::*> {
    using type = Class;
};

// The entity a row's field belongs to, and the record it is kept in.
template <typename Field>
using entityOf = typename classOfMember<std::remove_cv_t<decltype(Field::onEntity)>>::type;
template <typename Field>
using recordOf = typename classOfMember<std::remove_cv_t<decltype(Field::onRecord)>>::type;

// The records of an entity: the fields fixed at its making, and the fields
// that change.
template <typename Entity>
struct recordsOf;

// Whether a row's field is kept on the entity itself. A table may also hold
// rows of session state kept beside the entity (a ball's screen circle),
// which the snapshot and the recovery file carry but the entity lacks.
template <typename Entity, typename Field>
constexpr bool keptOnEntity = std::is_same_v<entityOf<Field>, Entity>;

// Whether a row's record field is one of the fixed fields.
template <typename Entity, typename Field>
constexpr bool keptFixed = std::is_same_v<recordOf<Field>, typename recordsOf<Entity>::fixed>;

// The record of a row's field, the fixed or the changing one.
template <typename Field, typename Fixed, typename Values>
constexpr auto& recordField(Fixed& fixed, Values& values) {
    if constexpr (std::is_base_of_v<recordOf<Field>, std::remove_cv_t<Fixed>>)
        return fixed.*Field::onRecord;
    else
        return values.*Field::onRecord;
}

// How many rows of a table name a ball.
template <typename Table>
constexpr std::size_t ballReferenceCount() {
    std::size_t n = 0;
    forEachField<Table>([&](auto field) { n += decltype(field)::form == textForm::ballReference ? 1 : 0; });
    return n;
}

// A field copied between an entity and its record: colours element by
// element, kinds through their number, balls as their serial number.
template <typename To, typename From>
void copyField(To& to, const From& from) {
    if constexpr (std::is_array_v<To>)
        std::copy_n(from, std::extent_v<To>, to);
    else if constexpr (std::is_pointer_v<From>)
        to = from->serial;
    else
        to = static_cast<To>(from);
}

// The snapshot's fixed or changing record of an entity; the balls it names
// go in as their serial numbers, and the filler words are zero so that
// equal entities give equal bytes.
template <typename Table, typename Entity>
void fillFixedRecord(typename recordsOf<Entity>::fixed& r, const Entity& e) {
    forEachField<Table>([&](auto field) {
        using F = decltype(field);
        if constexpr (keptFixed<Entity, F>) copyField(r.*F::onRecord, e.*F::onEntity);
    });
    if constexpr (requires { r.unused; }) r.unused = 0;
}

template <typename Table, typename Entity>
void fillValuesRecord(typename recordsOf<Entity>::values& r, const Entity& e) {
    forEachField<Table>([&](auto field) {
        using F = decltype(field);
        if constexpr (!keptFixed<Entity, F> && keptOnEntity<Entity, F>) copyField(r.*F::onRecord, e.*F::onEntity);
    });
    if constexpr (requires { r.unused; }) r.unused = 0;
}

// The balls a record names, found by serial number (find gives nullptr for
// one not there), in the table's order. False if any is missing, and the
// entity is then not restored: it would name a ball the figure lacks.
template <typename Table, typename Fixed, typename Find>
bool findBallsOf(const Fixed& fixed, Find find, ball* (&balls)[ballReferenceCount<Table>()]) {
    std::size_t i = 0;
    bool all = true;
    forEachField<Table>([&](auto field) {
        using F = decltype(field);
        if constexpr (F::form == textForm::ballReference) {
            balls[i] = find(fixed.*F::onRecord);
            all = all && balls[i] != nullptr;
            ++i;
        }
    });
    return all;
}

// An entity given back every field its records keep, with the balls
// findBallsOf found for it.
template <typename Table, typename Entity, typename Fixed, typename Values, typename Balls>
void restoreFields(Entity& e, const Fixed& fixed, const Values& values, const Balls& balls) {
    std::size_t i = 0;
    forEachField<Table>([&](auto field) {
        using F = decltype(field);
        if constexpr (F::form == textForm::ballReference)
            e.*F::onEntity = balls[i++];
        else if constexpr (keptOnEntity<Entity, F>)
            copyField(e.*F::onEntity, recordField<F>(fixed, values));
    });
}

// Whether every ball an entity names is there (a text may name a ball it
// does not hold).
template <typename Table, typename Entity, typename Holds>
bool namesOnly(const Entity& e, Holds holds) {
    bool all = true;
    forEachField<Table>([&](auto field) {
        using F = decltype(field);
        if constexpr (F::form == textForm::ballReference) all = all && holds(e.*F::onEntity);
    });
    return all;
}

}  // namespace tumbla
