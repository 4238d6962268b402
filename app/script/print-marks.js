// The viewer's script for a page about to be printed to PDF: it lists, in the order of the page,
// every place that a bookmark or a link of the PDF goes to and every link, with the text that
// the reader sees there. The viewer finds that text again on the printed pages and makes the
// PDF's outline and links from where it was laid out.
(function () {
  "use strict";

  var dom = window.pevranaDom;

  var headingSelector = "h1, h2, h3, h4, h5, h6";
  var webSchemes = /^(https?|mailto|ftp):/i;
  var anyScheme = /^[a-z][a-z0-9+.\-]*:/i;

  function shown(element) {
    return element.getClientRects().length > 0;
  }

  // The id that an in-page link goes to, or null.
  function inPageTarget(link) {
    var href = link.getAttribute("href") || "";
    if (href.charAt(0) !== "#" || href.length < 2) {
      return null;
    }
    var id = href.slice(1);
    try {
      id = decodeURIComponent(id);
    } catch (error) {
      // read as written
    }
    return dom.byId(id) ? id : null;
  }

  // What a link of the PDF does for Link: {uri}, {id} or {file}; null when it does nothing there.
  function actionOf(link) {
    var id = inPageTarget(link);
    if (id !== null) {
      return { id: id };
    }
    var href = (link.getAttribute("href") || "").trim();
    if (webSchemes.test(href)) {
      return { uri: href };
    }
    if (href === "" || href.charAt(0) === "#" || href.charAt(0) === "/" || anyScheme.test(href)) {
      return null;
    }
    var path = href.split("#")[0].split("?")[0];
    try {
      path = decodeURIComponent(path);
    } catch (error) {
      // read as written
    }
    return path ? { file: path } : null;
  }

  // Marks the tables and code blocks wider than the printed page's PrintWidth CSS pixels, which
  // print with smaller text.
  function markWide(content, printWidth) {
    var main = content.closest("main") || content;
    var style = getComputedStyle(main);
    var room = Math.min(content.clientWidth,
                        printWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight));
    content.querySelectorAll("table, pre").forEach(function (block) {
      block.classList.toggle("print-wide", block.scrollWidth > room);
    });
  }

  // Sets whether the dark designs print dark, marks the blocks wider than the page, and gives the
  // page's marks: {lang, marks: [{kind: "heading" | "target" | "link", text, parent, id?, uri?,
  // file?}]}, where parent is the index of the mark that holds this one, or -1.
  window.pevranaPrintMarks = function (printDark, printWidth) {
    dom.classList(dom.root()).toggle("print-dark", !!printDark);
    var content = dom.content() || dom.documentQuery("body");
    if (printWidth > 0) {
      markWide(content, printWidth);
    }
    var targets = new Set();
    content.querySelectorAll("a[href^='#']").forEach(function (link) {
      var id = inPageTarget(link);
      if (id !== null) {
        targets.add(id);
      }
    });
    // The body rows of the tables with a header, which go on to a new page with it.
    content.querySelectorAll("table").forEach(function (table, tableNumber) {
      if (!table.tHead) {
        return;
      }
      Array.prototype.forEach.call(table.tBodies, function (body) {
        Array.prototype.forEach.call(body.rows, function (row, rowNumber) {
          row.setAttribute("data-print-row", tableNumber + ":" + rowNumber);
        });
      });
    });
    var marks = [];
    var markOf = new Map();
    function parentOf(element) {
      for (var up = element.parentElement; up && up !== content; up = up.parentElement) {
        if (markOf.has(up)) {
          return markOf.get(up);
        }
      }
      return -1;
    }
    content.querySelectorAll("[id], a[href], tr[data-print-row]").forEach(function (element) {
      if (!shown(element)) {
        return;
      }
      var text = element.innerText || "";
      if (!text.trim()) {
        return;
      }
      var parent = parentOf(element);
      if (element.hasAttribute("data-print-row")) {
        marks.push({ kind: "row", id: element.getAttribute("data-print-row"), text: text, parent: -1 });
        parent = marks.length - 1;
        markOf.set(element, parent);
      }
      var heading = element.matches(headingSelector);
      if (element.id && (heading || targets.has(element.id))) {
        marks.push({ kind: heading ? "heading" : "target", id: element.id, text: text, parent: parent });
        parent = marks.length - 1;
        markOf.set(element, parent);
      }
      if (element.matches("a[href]")) {
        var action = actionOf(element);
        if (action) {
          action.kind = "link";
          action.text = text;
          action.parent = parent;
          marks.push(action);
          markOf.set(element, marks.length - 1);
        }
      }
    });
    var lang = dom.language() || (dom.closest(content, "[lang]") || {}).lang || "";
    return { lang: lang, marks: marks };
  };

  // Makes the headings of the ids Ids begin a new page in print, and each table go on from the
  // rows Rows (numbered by pevranaPrintMarks) as a table of its own, with the header, that begins
  // a page. Gives how many places changed.
  window.pevranaPrintBreaks = function (ids, rows) {
    var count = 0;
    ids.forEach(function (id) {
      var heading = dom.byId(id);
      if (heading) {
        heading.classList.add("print-break-before");
        count += 1;
      }
    });
    (rows || []).forEach(function (number) {
      var row = dom.documentQuery("tr[data-print-row='" + number + "']");
      var body = row && row.parentElement;
      var table = body && body.parentElement;
      if (!table || !table.tHead || (table.classList.contains("print-split") && body.rows[0] === row)) {
        return;
      }
      var rest = table.cloneNode(false);
      rest.classList.add("print-split", "print-break-before");
      rest.appendChild(table.tHead.cloneNode(true));
      var restBody = body.cloneNode(false);
      rest.appendChild(restBody);
      for (var next = row; next; next = row) {
        row = next.nextElementSibling;
        restBody.appendChild(next);
      }
      table.after(rest);
      count += 1;
    });
    return count;
  };

  // Takes back what printing changed on the page.
  window.pevranaPrintDone = function () {
    var splits = Array.prototype.slice.call(dom.documentQueryAll("table.print-split"));
    splits.reverse().forEach(function (rest) {
      var table = rest.previousElementSibling;
      var body = rest.tBodies[0];
      if (table && table.tBodies.length && body) {
        var into = table.tBodies[table.tBodies.length - 1];
        while (body.rows.length) {
          into.appendChild(body.rows[0]);
        }
        rest.remove();
      }
    });
    dom.documentQueryAll(".print-break-before, .print-wide").forEach(function (element) {
      element.classList.remove("print-break-before", "print-wide");
    });
    return true;
  };
})();
