// SPDX-License-Identifier: MIT
// The editor as a page: the page's platform and the editor, which live on
// in the page's callbacks after this returns control to the browser.
#include "app/editorState.h"
#include "platform/web/webPlatform.h"

int main() {
    static tumbla::webPlatform io;
    static tumbla::editorState editor(io);
    editor.run("");
    return 0;
}
