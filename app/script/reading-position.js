// The viewer's script that tells the viewer where the reader is, so that the table of contents
// can mark the heading being read and the viewer can return to the same place later. While the
// page scrolls it posts, at most once per frame, the scroll position and the id of the last
// heading of the document whose top has reached the top of the view (at the end of the page, the
// last heading in view). The document element is rewritten in place when the file changes, so
// the headings are looked up anew each time. The viewer also has it scroll back to a place it
// reported, when the page is shown anew or the view changes its size.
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

  // The heading after the one given (in document order), or nothing.
  function headingAfter(content, heading) {
    var headings = dom.queryAll(content, headingSelector);
    for (var i = 0; i < headings.length - 1; ++i) {
      if (headings[i] === heading) {
        return headings[i + 1];
      }
    }
    return null;
  }

  // Where the section of a heading begins and ends, as scroll positions: from the place the
  // heading is scrolled to, to that of the next heading (or the end of the page).
  function sectionOf(content, heading) {
    var start = window.scrollY + topOf(heading);
    var next = headingAfter(content, heading);
    var end = next ? window.scrollY + topOf(next) : dom.root().scrollHeight;
    return { start: start, length: Math.max(end - start, 1) };
  }

  // The heading of the document's part with the id, or null.
  function headingWithId(content, id) {
    if (!id || !content) {
      return null;
    }
    var heading = dom.byId(id);
    return heading && dom.contains(content, heading) ? heading : null;
  }

  // The reader's place: the scroll position, the heading at the top, and how far the top of the
  // view has come through that heading's section (0 at the heading, 1 at the next one). The
  // share survives what changes the length of the page: a new design, a zoom, a narrower view.
  function place() {
    var id = headingAtTop();
    var within = 0;
    var content = dom.content();
    var heading = headingWithId(content, id);
    if (heading) {
      var section = sectionOf(content, heading);
      within = Math.min(Math.max((window.scrollY - section.start) / section.length, 0), 1);
    }
    return { top: window.scrollY, heading: id, within: within };
  }

  var last = null;  // the place last reported, which a change of the view's size keeps

  function report() {
    scheduled = false;
    last = place();
    channel.postMessage({ position: last });
  }

  // Scrolls to a place that place() gave, on this page or on an earlier one of the same document:
  // by its heading when the page has it, else to the same scroll position. The place is reported
  // at once, so that the table of contents marks its heading even when nothing scrolled.
  function restore(id, within, top) {
    var content = dom.content();
    var heading = headingWithId(content, id);
    var target = top;
    if (heading) {
      var section = sectionOf(content, heading);
      target = section.start + within * section.length;
    }
    window.scrollTo(0, Math.max(Math.round(target), 0));
    report();
  }

  window.pevranaRestorePlace = function (id, within, top) {
    restore(String(id), Number(within) || 0, Number(top) || 0);
  };

  // A view that changes its size (the window, or the zoom) lays the page out anew: the reader's
  // place is scrolled to again before the frame shows.
  dom.on(window, "resize", function () {
    if (last) {
      restore(last.heading, last.within, last.top);
    }
  });

  dom.on(window, "scroll", function () {
    if (!scheduled) {
      scheduled = true;
      window.requestAnimationFrame(report);
    }
  }, { passive: true });
})();
