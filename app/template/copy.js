// Puts a copy button on every code block of the document. A click sends the block's text to the
// viewer, which places it on the clipboard. The document element is rewritten in place when the
// file changes, so the buttons are added again whenever its children change.
(function () {
  "use strict";

  function postCode(text) {
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers.pevrana) {
      handlers.pevrana.postMessage({ code: text });
      return true;
    }
    return false;
  }

  var japanese = /^ja\b/i.test(document.documentElement.lang || "");
  var copyText = japanese ? "\u30B3\u30D4\u30FC" : "Copy";
  var copiedText = japanese ? "\u30B3\u30D4\u30FC\u3057\u307E\u3057\u305F" : "Copied";

  function addButton(pre) {
    if (pre.querySelector(":scope > button.copy-code")) {
      return;
    }
    var button = document.createElement("button");
    button.type = "button";
    button.className = "copy-code";
    button.title = copyText;
    button.setAttribute("aria-label", copyText);
    button.textContent = copyText;
    button.addEventListener("click", function (event) {
      event.preventDefault();
      var code = pre.querySelector("code");
      var text = (code || pre).innerText;
      if (postCode(text)) {
        button.classList.add("copied");
        button.textContent = copiedText;
        window.setTimeout(function () {
          button.classList.remove("copied");
          button.textContent = copyText;
        }, 1200);
      }
    });
    pre.classList.add("has-copy");
    pre.appendChild(button);
  }

  function decorate() {
    var content = document.getElementById("content");
    if (!content) {
      return;
    }
    content.querySelectorAll("pre").forEach(addButton);
  }

  function watch() {
    decorate();
    var content = document.getElementById("content");
    if (content && window.MutationObserver) {
      new MutationObserver(function (records) {
        for (var i = 0; i < records.length; i++) {
          if (records[i].target === content) {
            decorate();
            return;
          }
        }
      }).observe(content, { childList: true });
    }
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", watch);
  } else {
    watch();
  }
})();
