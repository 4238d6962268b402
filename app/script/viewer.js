// The viewer's own script in the shown page. It runs apart from the page's scripts, which can
// neither see its message channel nor call its functions. It puts a copy button on every code
// block of the document: the reader's click sends the block's text to the viewer, which places
// it on the clipboard. It also tells the viewer when the page's security policy has blocked
// something that the document asked for. The document element is rewritten in place when the
// file changes, so the buttons are added to the blocks that arrive. Only the code blocks and
// tables wider than their room scroll.
(function () {
  "use strict";

  var channel = window.webkit.messageHandlers.pevrana;
  // The viewer refuses longer texts as well (it counts UTF-8 bytes).
  var maxCopyLength = 1048576;

  var blocked = 0;
  document.addEventListener("securitypolicyviolation", function () {
    blocked += 1;
    if (blocked === 1) {
      channel.postMessage({ blocked: blocked });
    }
  }, true);

  function addButton(pre, captions) {
    if (pre.querySelector(":scope > button.copy-code")) {
      return;
    }
    var button = document.createElement("button");
    button.type = "button";
    button.className = "copy-code";
    button.title = captions.copy;
    button.setAttribute("aria-label", captions.copy);
    button.textContent = captions.copy;
    button.addEventListener("click", function (event) {
      event.preventDefault();
      if (!event.isTrusted) {
        return;  // only the reader's own click copies
      }
      var code = pre.querySelector("code");
      // A formula's source, not the text of the formula set from it.
      var text = code && "mathSource" in code.dataset ? code.dataset.mathSource : (code || pre).innerText;
      if (text.length > maxCopyLength) {
        return;
      }
      channel.postMessage({ code: text });
      button.classList.add("copied");
      button.textContent = captions.copied;
      window.setTimeout(function () {
        button.classList.remove("copied");
        button.textContent = captions.copy;
      }, 1200);
    });
    pre.classList.add("has-copy");
    pre.insertBefore(button, pre.firstChild);  // a float stands at the top of its block
  }

  // Code blocks and tables scroll only when their content is wider than they are: the design
  // clips the others, as a page of many scrolling boxes lays out slowly. The boxes are measured
  // before the frame that first shows them is painted, all of them again when the width of the
  // document changes, and those of a details element when it opens.
  var measuredClass = "fits-measured";
  var scrollsClass = "scrolls";
  var boxSelector = "pre, table";

  function boxesIn(root) {
    var boxes = Array.prototype.slice.call(root.querySelectorAll(boxSelector));
    if (root.matches && root.matches(boxSelector)) {
      boxes.unshift(root);
    }
    return boxes;
  }

  // Every width is read before any class changes, so that the page is laid out once.
  function fitBoxes(boxes) {
    var wide = boxes.map(function (box) { return box.scrollWidth > box.clientWidth; });
    boxes.forEach(function (box, i) {
      if (box.classList.contains(scrollsClass) !== wide[i]) {
        box.classList.toggle(scrollsClass, wide[i]);
      }
    });
  }

  function watchWidths(content) {
    var waiting = [];
    function fitBeforePaint(boxes) {
      if (boxes.length === 0) {
        return;
      }
      if (waiting.length === 0) {
        window.requestAnimationFrame(function () {
          var boxes = waiting.filter(function (box) { return box.isConnected; });
          waiting = [];
          fitBoxes(boxes);
        });
      }
      waiting = waiting.concat(boxes);  // apply() would take every box as an argument
    }
    document.documentElement.classList.add(measuredClass);
    var width = -1;
    new ResizeObserver(function () {
      if (content.clientWidth !== width) {
        width = content.clientWidth;
        fitBoxes(boxesIn(content));
      }
    }).observe(content);
    content.addEventListener("toggle", function (event) {
      if (event.target.open) {
        fitBeforePaint(boxesIn(event.target));
      }
    }, true);
    return fitBeforePaint;
  }

  function watch() {
    var content = document.getElementById("content");
    if (!content) {
      return;
    }
    var fitBeforePaint = watchWidths(content);
    var japanese = /^ja\b/i.test(document.documentElement.lang || "");
    var captions = {
      copy: japanese ? "\u30B3\u30D4\u30FC" : "Copy",
      copied: japanese ? "\u30B3\u30D4\u30FC\u3057\u307E\u3057\u305F" : "Copied"
    };
    // The code blocks of Root and below it.
    function decorate(root) {
      if (root.nodeName === "PRE") {
        addButton(root, captions);
      }
      root.querySelectorAll("pre").forEach(function (pre) { addButton(pre, captions); });
    }
    decorate(content);
    // Only the blocks that arrived are looked at: a change of a big page touches a few of them.
    new MutationObserver(function (records) {
      records.forEach(function (record) {
        record.addedNodes.forEach(function (node) {
          if (node.nodeType === Node.ELEMENT_NODE && node.isConnected) {
            decorate(node);
            fitBeforePaint(boxesIn(node));
          }
        });
      });
    }).observe(content, { childList: true });
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", watch);
  } else {
    watch();
  }
})();
