// The viewer's own script that tells the find bar when the text of the document has changed:
// the document element is rewritten in place when the file changes, and the bar then searches
// again, so that its count and its highlighted matches stay true. It tells once the changes have
// settled, since a rewrite comes as many small changes, and only when the text differs: the
// viewer's own decorations (the copy buttons, coloured code) leave the count as it was. It follows
// the text only while the find bar is open.
(function () {
  "use strict";

  var dom = window.pevranaDom;
  var channel = window.webkit.messageHandlers.pevranaFind;
  var settleMilliseconds = 300;

  // The text of the document as the find bar searches it, without the copy buttons' captions.
  function documentText(content) {
    var walker = dom.createTreeWalker(content, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        var parent = dom.parentElement(node);
        return parent && dom.closest(parent, "button.copy-code") ? NodeFilter.FILTER_REJECT
                                                                   : NodeFilter.FILTER_ACCEPT;
      }
    });
    var parts = [];
    while (walker.nextNode()) {
      parts.push(walker.currentNode.data);
    }
    return parts.join("");
  }

  var content = null;
  var following = false;  // the find bar is open
  var text = "";

  // Called by the viewer when the find bar opens or closes: only an open bar needs to hear of
  // changes, and the text of a big page is long to go through.
  window.pevranaFollowText = function (on) {
    following = on;
    text = on && content ? documentText(content) : "";
    dom.classList(dom.root()).toggle(findingClass, on);
    if (!on) {
      markMatches("", false);
    }
  };

  // The matches are marked for the designs as well (a highlight named "pevrana-find"), so that
  // their text stays readable on the view's own mark in dark designs too; the current match is
  // the selection, which the designs set apart while the find bar is open.
  var findingClass = "pevrana-finding";
  var highlightName = "pevrana-find";
  var markLimit = 1000;

  function markMatches(needle, anyCase) {
    if (!window.CSS || !CSS.highlights || typeof Highlight !== "function") {
      return;
    }
    CSS.highlights.delete(highlightName);
    if (!needle || !content) {
      return;
    }
    var wanted = anyCase ? needle.toLowerCase() : needle;
    var ranges = [];
    var walker = dom.createTreeWalker(content, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        var parent = node.parentElement;
        return parent && dom.closest(parent, "button.copy-code") ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
      }
    });
    while (walker.nextNode() && ranges.length < markLimit) {
      var node = walker.currentNode;
      var data = anyCase ? node.data.toLowerCase() : node.data;
      if (data.length !== node.data.length) {
        continue;  // a letter whose small form is longer: its places would not match
      }
      for (var at = data.indexOf(wanted); at >= 0 && ranges.length < markLimit; at = data.indexOf(wanted, at + wanted.length)) {
        var range = dom.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + wanted.length);
        ranges.push(range);
      }
    }
    CSS.highlights.set(highlightName, new Highlight(...ranges));
  }
  window.pevranaMarkMatches = function (needle, anyCase) {
    markMatches(String(needle), !!anyCase);
  };

  function watch() {
    content = dom.content();
    if (!content || !channel) {
      return;
    }
    if (following) {
      text = documentText(content);
    }
    var timer = 0;
    new MutationObserver(function () {
      window.clearTimeout(timer);
      if (!following) {
        return;
      }
      timer = window.setTimeout(function () {
        if (!following) {
          return;
        }
        var now = documentText(content);
        if (now !== text) {
          text = now;
          channel.postMessage({ changed: true });
        }
      }, settleMilliseconds);
    }).observe(content, { childList: true, subtree: true, characterData: true });
  }

  if (dom.readyState() === "loading") {
    dom.on(document, "DOMContentLoaded", watch);
  } else {
    watch();
  }
})();
