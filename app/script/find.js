// The viewer's own script that tells the find bar when the text of the document has changed:
// the document element is rewritten in place when the file changes, and the bar then searches
// again, so that its count and its highlighted matches stay true. It tells once the changes have
// settled, since a rewrite comes as many small changes.
(function () {
  "use strict";

  var channel = window.webkit.messageHandlers.pevranaFind;
  var settleMilliseconds = 300;
  var timer = 0;

  function changed() {
    window.clearTimeout(timer);
    timer = window.setTimeout(function () {
      channel.postMessage({ changed: true });
    }, settleMilliseconds);
  }

  function watch() {
    var content = document.getElementById("content");
    if (!content || !channel) {
      return;
    }
    new MutationObserver(changed).observe(content, { childList: true, subtree: true, characterData: true });
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", watch);
  } else {
    watch();
  }
})();
