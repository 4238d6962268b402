// The viewer's script that tells the viewer where the reader is, so that the table of contents
// can mark the heading being read and the viewer can return to the same place later. While the
// page scrolls it posts, at most once per frame, the scroll position and the id of the last
// heading of the document whose top has reached the top of the view (at the end of the page, the
// last heading in view). The document element is rewritten in place when the file changes, so
// the headings are looked up anew each time.
(function () {
  "use strict";

  var dom = window.pevranaDom;
  var channel = window.webkit.messageHandlers.pevrana;
  // A heading counts as reached when its top is at most this many pixels below the place it is
  // scrolled to, so that a heading scrolled to from the table of contents counts as the one read.
  var reachedWithin = 4;
  var headingSelector = "h1[id], h2[id], h3[id], h4[id], h5[id], h6[id]";
  var scheduled = false;

  // How far down the view a heading counts as reached: near the top, or anywhere in the view once
  // the page cannot scroll further, so that the last headings of a page count as well.
  function reachedLine() {
    var end = dom.root().scrollHeight - 1;
    return window.scrollY + window.innerHeight >= end ? window.innerHeight : reachedWithin;
  }

  // A heading's distance from the top of the view, less the room that the design keeps above a
  // heading scrolled to (its scroll margin).
  function topOf(heading) {
    var margin = parseFloat(window.getComputedStyle(heading).scrollMarginTop) || 0;
    return dom.rect(heading).top - margin;
  }

  // The last heading (in document order, which is top to bottom) whose top is above the line.
  function headingAtTop() {
    var content = dom.content();
    if (!content) {
      return "";
    }
    var line = reachedLine();
    var headings = dom.queryAll(content, headingSelector);
    var low = 0;
    var high = headings.length;
    while (low < high) {
      var middle = (low + high) >> 1;
      if (topOf(headings[middle]) <= line) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low > 0 ? dom.id(headings[low - 1]) : "";
  }

  function report() {
    scheduled = false;
    channel.postMessage({ position: { top: window.scrollY, heading: headingAtTop() } });
  }

  dom.on(window, "scroll", function () {
    if (!scheduled) {
      scheduled = true;
      window.requestAnimationFrame(report);
    }
  }, { passive: true });
})();
