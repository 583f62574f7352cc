// Stands in for what the Kiosk shell puts into the page before its scripts: the window metadata,
// the page-bridge property (JSON over a message channel) and, loaded beside this file, the drag
// support. The channel records each message, and whether the card had been drawn when it came.
(function () {
  const recorded = [];
  Object.defineProperty(window, "__TEST_MESSAGES__", { value: recorded });
  window.webkit = {
    messageHandlers: {
      kiosk: {
        postMessage(json) {
          recorded.push({ message: JSON.parse(json), drawn: document.querySelector("h3") !== null });
        },
      },
    },
  };
  Object.defineProperty(window, "__KIOSK_IPC__", {
    value: (message) => window.webkit.messageHandlers.kiosk.postMessage(JSON.stringify(message)),
  });
  window.__KIOSK_METADATA__ = Object.freeze({ currentWindow: Object.freeze({ label: "main" }) });
})();
