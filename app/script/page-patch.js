// The viewer's script that keeps the document element "content" in step with the file. When the
// file changes, the viewer works out which blocks (top-level elements of "content") changed and
// holds a patch; this script fetches it over the viewer's reply channel, replaces only that run
// of blocks, and keeps the reader's place on the text they were looking at. A big page arrives
// the same way: the page holds its start, and the rest streams in patch by patch. The script knows
// which nodes make up each block as the viewer sent it, so decorations added to a block since
// (such as copy buttons) do not count as changes. Blocks that arrive in bulk, as the parts of a big
// page do, are held in parts of their own (plain div elements) of a hundred blocks each: a change
// then lays out the part it touches and moves the others, where a page of a hundred thousand
// blocks side by side lays them all out again.
(function () {
  "use strict";

  // DOM operations taken from the prototypes: the blocks are the document's elements, and a form
  // among them has its controls' names as properties (see dom.js).
  var dom = window.pevranaDom;
  var channel = window.webkit.messageHandlers.pevranaPage;
  var ELEMENT = 1;
  var groups = null;     // the top-level nodes of each block, in order; null until known
  var busy = false;      // a request is under way
  var again = false;     // another patch was announced meanwhile
  var started = false;   // the page has told the viewer that it loaded
  var awaited = null;    // the id of a heading to scroll to once it arrives
  var PAINT_WAIT_MS = 100;  // the longest a patch waits for the page to be painted
  var PART_BLOCKS = 100;      // the blocks in each part
  var PARTS_FROM = 1000;      // the fewest blocks arriving at once that are put into parts
  var PART_CLASS = "pevrana-part";
  var parts = new WeakSet();  // the parts this script made

  function isPart(node) {
    return parts.has(node);
  }

  // Splits Nodes into blocks: each element starts one, other nodes join the block before them
  // (those before the first element join the first). Null when the count is not Count.
  function group(nodes, count) {
    var result = [];
    var last = null;
    for (var i = 0; i < nodes.length; i++) {
      var element = dom.nodeType(nodes[i]) === ELEMENT;
      if (last === null || (element && last.hasElement)) {
        last = { nodes: [], hasElement: false };
        result.push(last);
      }
      last.nodes.push(nodes[i]);
      last.hasElement = last.hasElement || element;
    }
    return result.length === count ? result.map(function (g) { return g.nodes; }) : null;
  }

  function parseOne(html) {
    var holder = dom.create("div");
    holder.innerHTML = html;
    return Array.prototype.slice.call(holder.childNodes);
  }

  // The nodes of each block, parsed as the element "content" parses them.
  function parse(blocks) {
    var grouped = group(parseOne(blocks.join("")), blocks.length);
    return grouped || blocks.map(parseOne);
  }

  // The template puts a line break before the document; it is not part of the first block.
  function templateBreak(content) {
    var first = dom.firstChild(content);
    if (first && dom.nodeType(first) === dom.TEXT && first.data.charAt(0) === "\n") {
      if (first.data.length > 1) {
        first.splitText(1);
      }
      return first;
    }
    return null;
  }

  // The nodes of the blocks, those in parts with the others, in order.
  function blockNodes(content) {
    var nodes = [];
    dom.childNodes(content).forEach(function (node) {
      if (isPart(node)) {
        dom.childNodes(node).forEach(function (inner) { nodes.push(inner); });
      } else {
        nodes.push(node);
      }
    });
    return nodes;
  }

  // The blocks of the page as it was built, when their count is Count.
  function initialGroups(content, count) {
    var lead = templateBreak(content);
    var nodes = blockNodes(content);
    return group(lead ? nodes.slice(1) : nodes, count);
  }

  function inPlace(content, run) {
    return run.every(function (nodes) {
      return nodes.every(function (node) {
        var parent = dom.parentNode(node);
        return parent === content || (isPart(parent) && dom.parentNode(parent) === content);
      });
    });
  }

  function newPart() {
    var part = dom.create("div");
    part.className = PART_CLASS;
    parts.add(part);
    return part;
  }

  // A fragment of Blocks (lists of nodes): in parts when they are many.
  function fragmentOf(blocks) {
    var fragment = dom.createFragment();
    var holder = fragment;
    blocks.forEach(function (nodes, i) {
      if (blocks.length >= PARTS_FROM && i % PART_BLOCKS === 0) {
        holder = fragment.appendChild(newPart());
      }
      nodes.forEach(function (node) { dom.appendChild(holder, node); });
    });
    return fragment;
  }

  // Puts Blocks before the node Next (at the end when null). Many blocks inside a part split it
  // there, so that the new parts stand beside the old ones.
  function insertBlocks(content, blocks, next) {
    var fragment = fragmentOf(blocks);
    var parent = next ? dom.parentNode(next) : content;
    if (isPart(parent) && blocks.length >= PARTS_FROM) {
      if (next !== parent.firstChild) {
        var tail = newPart();
        while (dom.nextSibling(next)) {
          tail.appendChild(dom.nextSibling(next));
        }
        tail.insertBefore(next, tail.firstChild);
        content.insertBefore(tail, parent.nextSibling);
        parent = tail;
      }
      next = parent;
      parent = content;
    }
    dom.insertBefore(parent, fragment, next);
  }

  // Takes the nodes of Blocks off the page, and the parts that they leave empty.
  function removeBlocks(blocks) {
    var emptied = [];
    blocks.forEach(function (nodes) {
      nodes.forEach(function (node) {
        var parent = dom.parentNode(node);
        dom.removeChild(parent, node);
        if (isPart(parent) && !parent.firstChild) {
          emptied.push(parent);
        }
      });
    });
    emptied.forEach(function (part) { part.remove(); });
  }

  // The first of Elements that reaches below the top of the view.
  function firstBelowTop(elements) {
    var low = 0;
    var high = elements.length;
    while (low < high) {
      var middle = (low + high) >> 1;
      if (dom.rect(elements[middle]).bottom <= 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return elements[low] || null;
  }

  // The first block's element that reaches below the top of the view, and where its top is.
  function readingPosition(content) {
    if (window.scrollY <= 0) {
      return null;  // at the top of the page the reader stays there
    }
    var element = firstBelowTop(dom.children(content));
    while (element && isPart(element)) {
      element = firstBelowTop(dom.children(element));
    }
    return element ? { element: element, top: dom.rect(element).top } : null;
  }

  // Brings the text the reader looked at back to where it was; when that block was replaced, the
  // first block that took its place stands in for it.
  function restore(position, standIn) {
    if (!position) {
      return;
    }
    var element = dom.isConnected(position.element) ? position.element : standIn;
    if (element) {
      window.scrollBy(0, dom.rect(element).top - position.top);
    }
  }

  function firstElement(run) {
    for (var i = 0; i < run.length; i++) {
      for (var j = 0; j < run[i].length; j++) {
        if (dom.nodeType(run[i][j]) === ELEMENT) {
          return run[i][j];
        }
      }
    }
    return null;
  }

  function removeAll(content) {
    var lead = templateBreak(content);
    while (dom.lastChild(content) && dom.lastChild(content) !== lead) {
      dom.removeChild(content, dom.lastChild(content));
    }
  }

  // Applies a patch; false when the page's blocks are not known and every block is needed.
  function apply(patch) {
    var content = dom.content();
    if (!content) {
      return true;
    }
    var whole = patch.remove < 0;
    if (!whole && groups === null) {
      groups = initialGroups(content, patch.total - patch.blocks.length + patch.remove);
    }
    var old = whole ? [] : groups && groups.slice(patch.at, patch.at + patch.remove);
    var next = groups && groups[patch.at + patch.remove];
    if (!whole && (groups === null || !inPlace(content, next ? old.concat([next]) : old))) {
      groups = null;
      return false;
    }
    // Blocks added at the end move nothing the reader sees.
    var position = !whole && !next && patch.remove === 0 ? null : readingPosition(content);
    var fresh = parse(patch.blocks);
    if (whole) {
      removeAll(content);
      insertBlocks(content, fresh, null);
      groups = fresh;
    } else {
      removeBlocks(old);
      insertBlocks(content, fresh, next ? next[0] : null);
      groups = groups.slice(0, patch.at).concat(fresh, groups.slice(patch.at + patch.remove));
    }
    restore(position, firstElement(fresh) || (next && firstElement([next])));
    return true;
  }

  // The document's heading with the id: the first element in the document's part that has it.
  function headingById(id) {
    var content = dom.content();
    return content && dom.query(content, "[id=\"" + CSS.escape(id) + "\"]");
  }

  function scrollToAwaited() {
    var heading = awaited && headingById(awaited);
    if (heading) {
      awaited = null;
      dom.scrollIntoView(heading, { behavior: "auto" });
    }
  }

  // Runs Next once the page has been painted with what it holds, so that the reader sees the
  // start of a big page, and each part of it as it arrives, while the rest streams in. A page
  // that is not shown gets no frames: Next then runs as soon as the page is free, and at the
  // latest after a short wait.
  function afterPaint(next) {
    var done = false;
    function once() {
      if (!done) {
        done = true;
        next();
      }
    }
    if (dom.visibilityState() === "visible") {
      window.requestAnimationFrame(function () { window.setTimeout(once, 0); });
      window.setTimeout(once, PAINT_WAIT_MS);
    } else {
      window.setTimeout(once, 0);
    }
  }

  // Every request names the page's serial, so that the viewer does not take the requests of a
  // page that is being replaced for those of the page that replaces it.
  function request(want) {
    busy = true;
    channel.postMessage({ want: want, page: window.pevranaPageSerial }).then(function (reply) {
      if (typeof reply !== "string" || reply === "null") {
        busy = false;
        awaited = null;  // the page is complete; the heading is not in it
        if (again) {
          again = false;
          request("patch");
        }
        return;
      }
      var applied = apply(JSON.parse(reply));
      scrollToAwaited();
      afterPaint(function () { request(applied ? "patch" : "all"); });
    }, function () {
      busy = false;
    });
  }

  // Called by the viewer when a patch waits.
  window.pevranaPullPatch = function () {
    if (!started) {
      return;  // the start request fetches it
    }
    if (busy) {
      again = true;
      return;
    }
    request("patch");
  };

  // Called by the viewer for a heading that the page does not hold yet.
  window.pevranaAwaitHeading = function (id) {
    awaited = id;
    scrollToAwaited();
  };

  function start() {
    started = true;
    busy = true;
    afterPaint(function () { request("start"); });
  }

  if (dom.readyState() === "loading") {
    dom.on(document, "DOMContentLoaded", start);
  } else {
    start();
  }
})();
