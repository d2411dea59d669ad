// SPDX-License-Identifier: MIT
// The recovery file's format: the figure with unsaved changes and what the
// editor needs besides to go on exactly as it was.
//
// It is a figure text (it opens as one) followed by lines the figure reader
// passes over: the view, the mode, the file name, the fields of balls and
// virtual links that a figure text leaves out, so the figure returns to the
// bit, and last a line with the CRC-32 of everything before it, so a damaged
// file is never taken for a figure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/linkFields.h"
#include "document/sessionState.h"
#include "document/snapshot.h"
#include "document/textLines.h"
#include "physics/figure.h"
#include "physics/valueLimits.h"

namespace tumbla {

// The fields a figure text leaves out, in list order: those the ball and
// link field tables give the extras (document/ballFields.h, linkFields.h),
// kept in snapshot records.
struct recoveryExtras {
    sessionState session;
    std::size_t links = 0, tensions = 0;
    std::vector<ballValues> balls;
    std::vector<virtualLinkLook> virtualLinks;
};

// The whole recovery text of the snapshot and the session: the figure's
// records (balls numbered by place), the recovery section and the check line.
void writeRecoveryText(textLines& out, const figureSnapshot& figure, const sessionState& session);

// Every field a recovery file keeps, in 64 bits: equal fingerprints, a file
// that need not be written again.
std::uint64_t recoveryFingerprint(const figureSnapshot& figure, const sessionState& session);

enum class recoveryFound { none, whole, damaged, tooLarge, cancelled };

// How a recovery file is read: the memory its recovery section may take,
// and, every few megabytes, how far the read is (a fraction), which returns
// false to cancel it.
struct recoveryReading {
    std::size_t memoryShare = std::size_t{1} << 30;
    std::function<bool(double)> goesOn = [](double) { return true; };
};

// Where a recovery text's bytes are read from, at any place. False, with
// the reason in error, when fewer than `want` bytes could be read.
class placedSource {
public:
    virtual bool readAt(char* into, std::size_t want, std::uint64_t from, std::string& error) = 0;

protected:
    ~placedSource() = default;
};

// Checks the whole text of `size` bytes and reads what it keeps besides the
// figure (which the figure reader then reads), streaming it so that only
// the recovery section is held. damaged: cut short, changed, not a recovery
// text at all, or holding a value the editor never writes (a zoom outside
// zoomRange among them); error says how.
recoveryFound readRecoveryText(placedSource& bytes, std::uint64_t size, recoveryExtras& extras,
                               std::string& error, const recoveryReading& how,
                               const valueRange& zoomRange);

// The figure a recovery file brought back holds only what the editor
// itself holds: finite positions, and values within the limits the editor
// keeps them in. False, with the first that is not, otherwise.
bool recoveredFigureIsSound(const figure& f, std::string& why);

}  // namespace tumbla
