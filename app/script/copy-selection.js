// The viewer's script for the reader's copy of a selection (Ctrl+C, the context menu): it takes
// the text as it is shown, without the copy buttons' captions and the text that the document's
// styles draw invisibly (in letters under the least size, in a transparent colour, hidden, or
// transparent altogether), with a formula as the source recorded when the viewer set it
// (window.pevranaFormulaSources) and a line break between blocks. It replaces what the browser
// would copy, the HTML form included, which would carry the hidden text along.
(function () {
  "use strict";

  var dom = window.pevranaDom;
  var formulaSources = window.pevranaFormulaSources;
  // What text the reader can see has at least: a font size in pixels, an opacity (its own and
  // each ancestor's) and the opacity of its colour.
  var minFontPixels = 4;
  var minOpacity = 0.5;
  var blockDisplays = /^(block|flex|grid|list-item|table|table-row|table-caption|flow-root)$/;

  function alphaOf(color) {
    var parts = /rgba?\(([^)]*)\)/.exec(color);
    if (!parts) {
      return 1;
    }
    var values = parts[1].split(/[\s,\/]+/).filter(function (v) { return v !== ""; });
    return values.length >= 4 ? parseFloat(values[3]) : 1;
  }

  function watchCopies(content) {
    var seen = null;  // element to whether its text is shown, for one copy
    function shown(element) {
      if (seen.has(element)) {
        return seen.get(element);
      }
      var style = window.getComputedStyle(element);
      var parent = dom.parentElement(element);
      var result = parseFloat(style.opacity) >= minOpacity &&
                   (!parent || parent === content || shown(parent));
      seen.set(element, result);
      return result;
    }
    function drawn(element) {
      var style = window.getComputedStyle(element);
      return shown(element) && style.visibility === "visible" &&
             parseFloat(style.fontSize) >= minFontPixels && alphaOf(style.color) >= minOpacity &&
             alphaOf(style.webkitTextFillColor) >= minOpacity;
    }
    function blockOf(element) {
      for (var e = element; e && e !== content; e = dom.parentElement(e)) {
        if (blockDisplays.test(window.getComputedStyle(e).display)) {
          return e;
        }
      }
      return content;
    }
    function formulaOf(element) {
      for (var e = element; e && e !== content; e = dom.parentElement(e)) {
        if (formulaSources.has(e)) {
          return e;
        }
      }
      return null;
    }
    function shownText(range) {
      seen = new WeakMap();
      var root = range.commonAncestorContainer;
      if (dom.nodeType(root) !== dom.ELEMENT) {
        root = dom.parentElement(root);
      }
      var walker = dom.createTreeWalker(root, NodeFilter.SHOW_TEXT, null);
      var parts = [];
      var lastBlock = null;
      var lastFormula = null;
      var lastCollapsed = false;  // the last text ends with a blank that collapsed
      while (walker.nextNode()) {
        var node = walker.currentNode;
        if (!range.intersectsNode(node)) {
          continue;
        }
        var parent = dom.parentElement(node);
        if (!parent || dom.closest(parent, "button.copy-code")) {
          continue;
        }
        var formula = formulaOf(parent);
        if (formula && formula === lastFormula) {
          continue;
        }
        if (!drawn(formula || parent)) {
          continue;
        }
        var block = blockOf(formula || parent);
        var text = formula ? formulaSources.get(formula) : node.data;
        var white = window.getComputedStyle(parent).whiteSpace;
        var collapsing = !formula && !/^pre|^break-spaces$/.test(white);
        if (!formula) {
          if (node === range.endContainer) {
            text = text.slice(0, range.endOffset);
          }
          if (node === range.startContainer) {
            text = text.slice(range.startOffset);
          }
        }
        if (collapsing) {
          text = text.replace(/\s+/g, " ");
          // White space between blocks is not shown, nor at the start of a block.
          if (block !== lastBlock || lastCollapsed) {
            text = text.replace(/^ /, "");
          }
          if (text === "") {
            continue;
          }
        }
        if (lastBlock && block !== lastBlock) {
          if (lastCollapsed) {
            parts.push(parts.pop().replace(/ $/, ""));
          }
          parts.push("\n");
        }
        lastBlock = block;
        lastFormula = formula;
        lastCollapsed = collapsing && / $/.test(text);
        parts.push(text);
      }
      seen = null;
      return parts.join("");
    }
    dom.on(document, "copy", function (event) {
      var selection = dom.selection();
      if (!selection || selection.rangeCount === 0 || selection.isCollapsed) {
        return;
      }
      var range = selection.getRangeAt(0);
      if (!dom.contains(content, range.commonAncestorContainer)) {
        return;
      }
      event.clipboardData.setData("text/plain", shownText(range));
      event.preventDefault();
    }, true);
  }

  function start() {
    var content = dom.content();
    if (content && formulaSources) {
      watchCopies(content);
    }
  }

  if (dom.readyState() === "loading") {
    dom.on(document, "DOMContentLoaded", start);
  } else {
    start();
  }
})();
