// SPDX-License-Identifier: MIT
// What the user has picked and what the pointer is over. The picked ball or
// link is what the value rows, the kind, anchor and roll buttons and Delete
// act on; the hovered one is drawn highlighted and picked by a press.
//
// Shift picks more: the items picked with the selected ball and link are
// kept apart from them, so that the toolbar goes on showing one ball and one
// link while the commands act on them all. A kind of item is picked with
// others only while one of that kind is the selected one.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/entities.h"

namespace tumbla {

// The colour a picked group is drawn in.
constexpr int pickedRed = 90, pickedGreen = 255, pickedBlue = 130;

// How a picked part is mirrored: left to right (about a vertical line) or
// top to bottom.
enum class mirrorAxis { leftRight, topBottom };
// Whether the links with both ends among balls moved take their new length.
enum class linksAmongMoved { keepLength, takeNewLength };

struct selection {
    ball* selectedBall = nullptr;
    link* selectedLink = nullptr;
    ball* hoverBall = nullptr;
    link* hoverLink = nullptr;
    // Picked along with selectedBall and selectedLink; sorted by address,
    // so that drawing asks whether an item is picked without a search.
    std::vector<ball*> moreBalls;
    std::vector<link*> moreLinks;

    bool empty() const { return !selectedBall && !selectedLink && moreBalls.empty() && moreLinks.empty(); }
    bool many() const { return !moreBalls.empty() || !moreLinks.empty(); }
    bool holds(const ball* b) const;
    bool holds(const link* l) const;
    bool highlights(const ball* b) const { return b == hoverBall || holds(b); }
    bool highlights(const link* l) const { return l == hoverLink || holds(l); }
    // How an item is drawn: a lone selected ball or link is highlighted as
    // the hovered item is; once several items are picked, each of them is
    // drawn in a colour of its own, so the group and the hovered item can be
    // told apart.
    enum class look { plain, highlighted, picked };
    look lookOf(const ball* b) const { return lookFor(b == hoverBall, holds(b)); }
    look lookOf(const link* l) const { return lookFor(l == hoverLink, holds(l)); }

    void clearMore() {
        moreBalls.clear();
        moreLinks.clear();
    }
    void clearSelected() {
        selectedBall = nullptr;
        selectedLink = nullptr;
        clearMore();
    }
    void clearHover() {
        hoverBall = nullptr;
        hoverLink = nullptr;
    }
    void clear() {
        clearSelected();
        clearHover();
    }

    // A plain press picks one item: everything else picked goes.
    void pickOnly(ball* b);
    void pickOnly(link* l);
    // Shift + click: an item not picked joins, a picked one leaves.
    void toggle(ball* b);
    void toggle(link* l);
    // Picks exactly these (in figure order: the first of each kind becomes
    // the selected one).
    void pickAll(const std::vector<ball*>& balls, const std::vector<link*>& links);
    // Picks these as well; what is picked already stays, the selected ones
    // too.
    void addAll(const std::vector<ball*>& balls, const std::vector<link*>& links);

    // Every picked ball and link, the selected one first.
    template <typename Visit>
    void forEachBall(Visit visit) const {
        if (selectedBall) visit(selectedBall);
        for (ball* b : moreBalls) visit(b);
    }
    template <typename Visit>
    void forEachLink(Visit visit) const {
        if (selectedLink) visit(selectedLink);
        for (link* l : moreLinks) visit(l);
    }
    // The balls a move, a mirror or a copy takes: the picked balls and the
    // ends of the picked links, each once, sorted by address.
    std::vector<ball*> ballsTaken() const;

    // Lets go of items that have left the figure since they were picked.
    void forgetRemoved();

    // The serial numbers of what is picked, and the items that carry them in
    // a figure rebuilt from its record: an undo, a redo or a rewind keeps
    // the pick where its items are still there.
    struct serials {
        std::vector<std::uint64_t> balls, links;  // the selected one first, when there is one
        bool empty() const { return balls.empty() && links.empty(); }
    };
    serials serialsPicked() const;
    void pickSerials(const serials& kept, const std::vector<ball*>& balls,
                     const std::vector<const std::vector<link*>*>& linkLists);

    // Appends every entity the selection names, so that the figure keeps
    // them while they are named.
    void addNamed(std::vector<ball*>& balls, std::vector<link*>& links) const {
        balls.push_back(selectedBall);
        balls.push_back(hoverBall);
        links.push_back(selectedLink);
        links.push_back(hoverLink);
        balls.insert(balls.end(), moreBalls.begin(), moreBalls.end());
        links.insert(links.end(), moreLinks.begin(), moreLinks.end());
    }

private:
    look lookFor(bool hovered, bool held) const {
        if (held && many()) return look::picked;
        return hovered || held ? look::highlighted : look::plain;
    }
};

}  // namespace tumbla
