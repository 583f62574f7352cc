// The page side of the Kiosk window shell: a handle on the page's own window and the window
// commands it sends. Bundled into the page's script; nothing here is a global.
//
// What the shell provides, before the page's scripts run (both sides keep to this):
// - Address scheme "kiosk://localhost/" (origin "kiosk://localhost"); the window loads
//   "kiosk://localhost/index.html".
// - window.__KIOSK_IPC__(message): JSON-serialises the message and posts the text through
//   window.webkit.messageHandlers.kiosk.postMessage(json). Defined with a value only (not
//   writable, configurable or enumerable).
// - window.__KIOSK_METADATA__ = { currentWindow: { label: "main" } }, frozen.
// - Drag regions: the shell's own script reacts to presses on elements that carry the attribute
//   data-kiosk-drag-region (no value); the page only carries the attribute.
// - Window command: { "cmd": "window", "label": "main",
//                     "action": "center" | "startDragging" | "toggleMaximize" }.

const FALLBACK_LABEL = "main";

function send(message) {
  try {
    window.__KIOSK_IPC__(message);
    return Promise.resolve();
  } catch (error) {
    return Promise.reject(error);
  }
}

function currentLabel() {
  const label = window.__KIOSK_METADATA__?.currentWindow?.label;
  if (typeof label === "string") return label;
  console.warn(
    `Kiosk window metadata is missing (is the page outside the Kiosk shell?); using the window label "${FALLBACK_LABEL}".`,
  );
  return FALLBACK_LABEL;
}

export class WindowHandle {
  constructor(label) {
    this.label = label;
  }

  #command(action) {
    return send({ cmd: "window", label: this.label, action });
  }

  center() {
    return this.#command("center");
  }

  startDragging() {
    return this.#command("startDragging");
  }

  toggleMaximize() {
    return this.#command("toggleMaximize");
  }
}

// Built once, when the script loads; building it sends nothing.
export const appWindow = new WindowHandle(currentLabel());
