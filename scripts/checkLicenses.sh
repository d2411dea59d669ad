#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every tracked source, script and CMake file says its license in an SPDX
# line near its top; a file without one is listed and the check fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
missing=0
while IFS= read -r -d '' file; do
    case "$file" in
        *.cpp | *.h | *.c | *.sh | *.bash | *.py | *.cmake | CMakeLists.txt | */CMakeLists.txt | .ci/run) ;;
        *) continue ;;
    esac
    if ! head -n 5 "$file" | grep -q 'SPDX-License-Identifier: '; then
        echo "no SPDX line: $file"
        missing=1
    fi
done < <(git ls-files -z)
[ "$missing" -eq 0 ] || { echo "FAIL: files without an SPDX-License-Identifier line (see LICENSE and LICENSES/)"; exit 1; }
echo "licenses: every source, script and CMake file has an SPDX line"
