// Drag regions, injected by the Kiosk shell into every page before the page's own scripts.
// A press of the primary button alone on an element that itself carries the attribute
// data-kiosk-drag-region (a press on a child does not count) starts moving the window; the second
// press of a double click asks to toggle maximisation instead. The press's default action (a text
// cursor, a selection) is prevented. Requests go through window.__KIOSK_IPC__ as
// { cmd: "window", label: <current window's label>, action: "startDragging" | "toggleMaximize" }.
(function () {
  "use strict";
  const PRIMARY_BUTTON = 0;
  const PRIMARY_ONLY = 1;
  document.addEventListener("mousedown", function (event) {
    if (event.button !== PRIMARY_BUTTON || event.buttons !== PRIMARY_ONLY) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute("data-kiosk-drag-region")) return;
    event.preventDefault();
    const metadata = window.__KIOSK_METADATA__;
    const label = metadata && metadata.currentWindow ? metadata.currentWindow.label : "main";
    const action = event.detail === 2 ? "toggleMaximize" : "startDragging";
    window.__KIOSK_IPC__({ cmd: "window", label: label, action: action });
  });
})();
