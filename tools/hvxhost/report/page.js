"use strict";
// The library page: reads the scan's document from the page itself, draws
// the summary and lists the files, drawing only the rows in view so that a
// library of many thousands stays quick to filter and scroll.
(function () {
  var VERDICTS = ["imports", "truncated", "refused", "unreadable"];
  var COLOURS = { imports: "#2e8b57", truncated: "#d08a00", refused: "#c0392b", unreadable: "#7f8c8d" };
  var ROW = 26;
  var SVG = "http://www.w3.org/2000/svg";

  var doc = JSON.parse(document.getElementById("data").textContent);
  var files = doc.files;

  function el(tag, text, className) {
    var node = document.createElement(tag);
    if (text !== undefined && text !== null) node.textContent = String(text);
    if (className) node.className = className;
    return node;
  }
  function svg(tag, attributes) {
    var node = document.createElementNS(SVG, tag);
    for (var name in attributes) node.setAttribute(name, attributes[name]);
    return node;
  }
  function compressionOf(f) {
    if (f.compression) return f.compression;
    return f.format === "AIFF" ? "AIFF" : "";
  }
  function baseName(path) {
    var cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
    return cut < 0 ? path : path.slice(cut + 1);
  }
  function rateText(rate) {
    if (rate === null || rate === undefined) return "";
    return String(Math.round(rate * 1000) / 1000);
  }
  // "0:02.500" below an hour, "1:02:03" beyond.
  function durationText(seconds) {
    if (seconds === null || seconds === undefined) return "";
    var whole = Math.floor(seconds), minutes = Math.floor(whole / 60), hours = Math.floor(minutes / 60);
    var ss = String(whole % 60).padStart(2, "0");
    if (hours > 0) return hours + ":" + String(minutes % 60).padStart(2, "0") + ":" + ss;
    return minutes + ":" + ss + "." + String(Math.floor((seconds - whole) * 1000)).padStart(3, "0");
  }

  // Per file, what filters and sorts read, computed once.
  var rows = files.map(function (f, i) {
    var kinds = {};
    (f.headerWarnings || []).forEach(function (w) { kinds[w.kind] = true; });
    return {
      index: i,
      file: f,
      verdict: VERDICTS.indexOf(f.verdict),
      compression: compressionOf(f),
      name: f.path.toLowerCase(),
      kinds: kinds,
      warnings: (f.headerWarnings || []).length,
    };
  });

  // The summary.
  function countBy(key) {
    var counts = {};
    files.forEach(function (f) {
      var value = key(f);
      if (value === null || value === undefined || value === "") return;
      counts[value] = (counts[value] || 0) + 1;
    });
    return counts;
  }
  function barChart(title, entries, onPick) {
    var box = el("div", null, "chart");
    box.appendChild(el("h2", title));
    var most = entries.reduce(function (m, e) { return Math.max(m, e.count); }, 1);
    var lineHeight = 20, labelWidth = 100, width = 360;
    var picture = svg("svg", { viewBox: "0 0 " + width + " " + Math.max(entries.length, 1) * lineHeight, role: "img" });
    entries.forEach(function (e, i) {
      var group = svg("g", { "class": "bar", transform: "translate(0," + i * lineHeight + ")" });
      var label = svg("text", { x: labelWidth - 6, y: 14, "text-anchor": "end" });
      label.textContent = e.label;
      var barWidth = Math.max(1, (width - labelWidth - 60) * e.count / most);
      var bar = svg("rect", { x: labelWidth, y: 3, width: barWidth, height: 14, fill: e.colour || "#5b7fa6" });
      var figure = svg("text", { x: labelWidth + barWidth + 4, y: 14 });
      figure.textContent = String(e.count);
      var tip = svg("title", {});
      tip.textContent = (e.tip || e.label) + ": " + e.count;
      group.appendChild(tip);
      group.appendChild(label);
      group.appendChild(bar);
      group.appendChild(figure);
      if (onPick) group.addEventListener("click", function () { onPick(e.value); });
      picture.appendChild(group);
    });
    box.appendChild(picture);
    return box;
  }
  function sortedEntries(counts, label, tip) {
    return Object.keys(counts).map(function (value) {
      return { value: value, label: label ? label(value) : value, count: counts[value], tip: tip ? tip(value) : "" };
    }).sort(function (a, b) { return b.count - a.count; });
  }
  var compressionNames = {};
  files.forEach(function (f) {
    var key = compressionOf(f);
    if (key && !compressionNames[key]) compressionNames[key] = key === "AIFF" ? "uncompressed" : f.compressionName;
  });
  function compressionLabel(key) {
    return key === "AIFF" ? "AIFF" : "'" + key + "' " + (compressionNames[key] || "");
  }

  var charts = document.getElementById("charts");
  var byVerdict = countBy(function (f) { return f.verdict; });
  charts.appendChild(barChart("Verdicts", VERDICTS.map(function (v) {
    return { value: v, label: v, count: byVerdict[v] || 0, colour: COLOURS[v] };
  }), function (v) { pick("verdict", v); }));
  charts.appendChild(barChart("Compressions", sortedEntries(countBy(compressionOf), function (key) {
    return key === "AIFF" ? "AIFF" : "'" + key + "'";
  }, compressionLabel),
    function (v) { pick("compression", v); }));
  charts.appendChild(barChart("Sample rates", sortedEntries(countBy(function (f) { return f.sampleRate; }),
    function (r) { return rateText(Number(r)) + " Hz"; })));
  charts.appendChild(barChart("Channels", sortedEntries(countBy(function (f) { return f.channels; }),
    function (c) { return c + (c === "1" ? " channel" : " channels"); })));

  var summary = doc.summary || {};
  document.getElementById("subtitle").textContent = files.length + (files.length === 1 ? " file" : " files") +
    (summary.byVerdict ? ": " + VERDICTS.map(function (v) { return (summary.byVerdict[v] || 0) + " " + v; }).join(", ") : "");

  // The filters.
  function fill(select, values, label) {
    values.forEach(function (value) {
      var option = el("option", label ? label(value) : value);
      option.value = value;
      select.appendChild(option);
    });
  }
  var verdictBox = document.getElementById("verdict");
  var compressionBox = document.getElementById("compression");
  var warningBox = document.getElementById("warning");
  var searchBox = document.getElementById("search");
  fill(verdictBox, VERDICTS);
  fill(compressionBox, sortedEntries(countBy(compressionOf)).map(function (e) { return e.value; }), compressionLabel);
  var kinds = {};
  rows.forEach(function (r) { for (var k in r.kinds) kinds[k] = true; });
  fill(warningBox, ["any", "none"].concat(Object.keys(kinds).sort()), function (k) {
    return k === "any" ? "with any warning" : k === "none" ? "without warnings" : "warning: " + k;
  });

  var state = { verdict: "", compression: "", warning: "", search: "", sort: "", down: false };
  var shown = rows.slice();

  function applyFilter() {
    var verdict = state.verdict ? VERDICTS.indexOf(state.verdict) : -1;
    var compression = state.compression, warning = state.warning;
    var search = state.search.toLowerCase();
    shown = rows.filter(function (r) {
      if (verdict >= 0 && r.verdict !== verdict) return false;
      if (compression && r.compression !== compression) return false;
      if (warning === "any" && r.warnings === 0) return false;
      if (warning === "none" && r.warnings !== 0) return false;
      if (warning && warning !== "any" && warning !== "none" && !r.kinds[warning]) return false;
      if (search && r.name.indexOf(search) < 0) return false;
      return true;
    });
    sortShown();
    document.getElementById("count").textContent = shown.length === rows.length
      ? rows.length + " files" : shown.length + " of " + rows.length + " files";
    spacer.style.height = shown.length * ROW + "px";
    viewport.scrollTop = 0;
    render();
  }

  // The columns: heading, key to sort by, cell.
  function number(value) { return value === null || value === undefined ? -Infinity : value; }
  var columns = [
    { title: "verdict", key: function (r) { return r.verdict; }, cell: function (f) {
      return el("span", f.verdict, "verdict v-" + f.verdict); } },
    { title: "compression", key: function (r) { return r.compression; }, cell: function (f) {
      var span = el("span", compressionOf(f) || "-");
      span.title = compressionLabel(compressionOf(f));
      return span; } },
    { title: "file", key: function (r) { return r.name; }, cell: function (f) {
      var span = el("span", baseName(f.path), "name");
      span.title = f.path;
      return span; } },
    { title: "rate", num: true, key: function (r) { return number(r.file.sampleRate); }, cell: function (f) {
      return el("span", rateText(f.sampleRate), "num"); } },
    { title: "ch", num: true, key: function (r) { return number(r.file.channels); }, cell: function (f) {
      return el("span", f.channels === null ? "" : f.channels, "num"); } },
    { title: "bits", num: true, key: function (r) { return number(r.file.bits); }, cell: function (f) {
      return el("span", f.bits === null ? "" : f.bits, "num"); } },
    { title: "duration", num: true, key: function (r) { return number(r.file.durationSeconds); }, cell: function (f) {
      var span = el("span", durationText(f.durationSeconds), "num");
      span.title = f.duration || "";
      return span; } },
    { title: "warn", num: true, key: function (r) { return r.warnings; }, cell: function (f) {
      var count = (f.headerWarnings || []).length;
      return el("span", count ? count : "", "num"); } },
    { title: "waveform", cell: thumbnail },
  ];

  function thumbnail(f) {
    var span = el("span");
    var peaks = f.peaks;
    if (!peaks || peaks.length < 2) return span;
    var n = peaks.length / 2, top = "", bottom = "";
    for (var i = 0; i < n; i++) {
      var x = (i * 100 / n).toFixed(1), x2 = ((i + 1) * 100 / n).toFixed(1);
      top += (i ? "L" : "M") + x + " " + (10 - peaks[2 * i + 1] / 10) + "L" + x2 + " " + (10 - peaks[2 * i + 1] / 10);
      bottom = "L" + x2 + " " + (10 - peaks[2 * i] / 10) + "L" + x + " " + (10 - peaks[2 * i] / 10) + bottom;
    }
    var picture = svg("svg", { "class": "thumb", viewBox: "0 0 100 20", preserveAspectRatio: "none" });
    picture.appendChild(svg("path", { d: top + bottom + "Z" }));
    span.appendChild(picture);
    return span;
  }

  var head = document.getElementById("head");
  columns.forEach(function (column, i) {
    var span = el("span", column.title, column.num ? "num" : "");
    if (column.key) span.addEventListener("click", function () {
      state.down = state.sort === i ? !state.down : false;
      state.sort = i;
      Array.prototype.forEach.call(head.children, function (c, j) {
        c.className = (columns[j].num ? "num" : "") + (j === i ? " sorted" + (state.down ? " down" : "") : "");
      });
      sortShown();
      render();
    });
    head.appendChild(span);
  });

  function sortShown() {
    if (state.sort === "") return;
    var key = columns[state.sort].key, sign = state.down ? -1 : 1;
    var keyed = shown.map(function (r) { return { k: key(r), r: r }; });
    keyed.sort(function (a, b) {
      if (a.k < b.k) return -sign;
      if (a.k > b.k) return sign;
      return a.r.index - b.r.index;
    });
    shown = keyed.map(function (e) { return e.r; });
  }

  // Only the rows in view, and a few beyond, are in the document.
  var viewport = document.getElementById("viewport");
  var spacer = document.getElementById("spacer");
  var chosen = -1;
  function render() {
    var first = Math.max(0, Math.floor(viewport.scrollTop / ROW) - 10);
    var last = Math.min(shown.length, first + Math.ceil((viewport.clientHeight || 600) / ROW) + 20);
    var fragment = document.createDocumentFragment();
    for (var i = first; i < last; i++) {
      var r = shown[i];
      var row = el("div", null, "row body-row" + (r.index === chosen ? " chosen" : ""));
      row.style.top = i * ROW + "px";
      row.setAttribute("data-index", r.index);
      columns.forEach(function (column) { row.appendChild(column.cell(r.file)); });
      fragment.appendChild(row);
    }
    spacer.textContent = "";
    spacer.appendChild(fragment);
  }
  var pending = false;
  viewport.addEventListener("scroll", function () {
    if (pending) return;
    pending = true;
    window.requestAnimationFrame(function () { pending = false; render(); });
  });
  spacer.addEventListener("click", function (event) {
    var row = event.target.closest(".body-row");
    if (!row) return;
    chosen = Number(row.getAttribute("data-index"));
    showDetails(files[chosen]);
    render();
  });

  // Text in a block with a button that copies it.
  function copyable(box, text) {
    var block = el("code", text);
    box.appendChild(block);
    var copy = el("button", "Copy");
    copy.addEventListener("click", function () {
      // Where the clipboard is not offered (some browsers on file://), the
      // text is selected for copying by hand.
      var range = document.createRange();
      range.selectNodeContents(block);
      window.getSelection().removeAllRanges();
      window.getSelection().addRange(range);
      if (navigator.clipboard) navigator.clipboard.writeText(text).catch(function () {});
    });
    box.appendChild(copy);
  }

  // The mend commands of every file shown that mend can fix, one a line.
  function showMendCommands() {
    var box = document.getElementById("details");
    box.textContent = "";
    box.hidden = false;
    var commands = [];
    shown.forEach(function (r) { if (r.file.mend) commands.push(r.file.mend.command); });
    box.appendChild(el("h2", "Mend commands: " + commands.length + " of the " + shown.length +
      (shown.length === 1 ? " file" : " files") + " shown can be mended"));
    if (commands.length) copyable(box, commands.join("\n"));
  }

  // One file's details.
  function showDetails(f) {
    var box = document.getElementById("details");
    box.textContent = "";
    box.hidden = false;
    box.appendChild(el("h2", f.path));
    var facts = el("dl");
    function fact(name, value) {
      if (value === null || value === undefined || value === "") return;
      facts.appendChild(el("dt", name));
      facts.appendChild(el("dd", value));
    }
    fact("verdict", f.verdict);
    fact("answer", f.result ? f.result + (f.selector ? " (" + f.selector + ")" : "") : "");
    fact("reason", f.reason);
    fact("format", f.format);
    fact("compression", f.compression ? "'" + f.compression + "' " + f.compressionName : "");
    if (f.storedCompressionName && f.storedCompressionName !== f.compressionName) {
      fact("named in the file", f.storedCompressionName);
    }
    fact("channels", f.channels);
    fact("sample rate", f.sampleRate === null ? "" : f.sampleRate + " Hz");
    fact("bits", f.bits);
    fact("frames", f.frames);
    fact("duration", f.duration);
    fact("sample type", f.sampleType);
    if (f.id3) {
      var id3 = f.id3;
      for (var field in id3) {
        if (typeof id3[field] === "string") fact("ID3 " + field, id3[field]);
      }
      for (var other in id3.other || {}) fact("ID3 " + other, id3.other[other]);
      if (id3.lyrics) fact("ID3 lyrics", "present");
      (id3.pictures || []).forEach(function (p) {
        fact("ID3 picture", p.type + ", " + (p.mime ? p.mime + ", " : "") + p.bytes + " bytes");
      });
    }
    box.appendChild(facts);
    function list(title, items) {
      if (!items || !items.length) return;
      box.appendChild(el("h2", title));
      var ul = el("ul");
      items.forEach(function (item) { ul.appendChild(el("li", item)); });
      box.appendChild(ul);
    }
    list("Header warnings", (f.headerWarnings || []).map(function (w) { return w.text; }));
    list("Notes", f.warnings);
    if (f.mend) {
      box.appendChild(el("h2", "Mend"));
      list("", f.mend.steps);
      copyable(box, f.mend.command);
    }
    if (f.chunks && f.chunks.length) {
      box.appendChild(el("h2", "Chunks"));
      var table = el("table");
      var top = el("tr");
      ["id", "offset", "size"].forEach(function (t) { top.appendChild(el("th", t)); });
      table.appendChild(top);
      f.chunks.forEach(function (c) {
        var tr = el("tr");
        tr.appendChild(el("td", "'" + c.id + "'"));
        tr.appendChild(el("td", c.offset, "num"));
        tr.appendChild(el("td", c.size + (c.held !== undefined ? " (" + c.held + " in the file)" : ""), "num"));
        table.appendChild(tr);
      });
      box.appendChild(table);
    }
  }

  function pick(name, value) {
    state[name] = value;
    ({ verdict: verdictBox, compression: compressionBox, warning: warningBox })[name].value = value;
    applyFilter();
  }
  verdictBox.addEventListener("change", function () { pick("verdict", verdictBox.value); });
  compressionBox.addEventListener("change", function () { pick("compression", compressionBox.value); });
  warningBox.addEventListener("change", function () { pick("warning", warningBox.value); });
  searchBox.addEventListener("input", function () { state.search = searchBox.value; applyFilter(); });
  document.getElementById("mend-all").addEventListener("click", showMendCommands);

  applyFilter();
  var readyMs = performance.now();

  // The page's test: "#selftest=verdict:refused|compression:sowt&search:a"
  // (filters as "name:value") applies each group of filters and writes, as
  // JSON into the page, every file the data holds and for each group those
  // the filters keep, the rows drawn, their mend commands and the details
  // of the first; "#bench" times each verdict's filter, searches and a sort.
  var hash = decodeURIComponent(window.location.hash.slice(1));
  var out = document.getElementById("selftest");
  if (hash.indexOf("selftest") === 0) {
    // Groups of filters joined by "|", each group's result in turn.
    var results = hash.slice("selftest=".length).split("|").map(function (group) {
      state.verdict = state.compression = state.warning = state.search = "";
      group.split("&").forEach(function (part) {
        var colon = part.indexOf(":");
        if (colon > 0) state[part.slice(0, colon)] = part.slice(colon + 1);
      });
      verdictBox.value = state.verdict;
      compressionBox.value = state.compression;
      warningBox.value = state.warning;
      searchBox.value = state.search;
      applyFilter();
      showMendCommands();
      var mendCommands = document.getElementById("details").textContent;
      var drawn = Array.prototype.map.call(spacer.querySelectorAll(".body-row"), function (row) {
        return files[Number(row.getAttribute("data-index"))].path;
      });
      if (shown.length) showDetails(shown[0].file);
      return {
        filter: group,
        details: shown.length ? document.getElementById("details").textContent : "",
        mendCommands: mendCommands,
        shown: shown.map(function (r) { return r.file.path; }),
        drawn: drawn,
        count: document.getElementById("count").textContent,
      };
    });
    out.textContent = JSON.stringify({
      errors: window.pageErrors,
      files: files.map(function (f) { return f.path; }),
      results: results,
    });
  } else if (hash === "bench") {
    var times = {};
    // Each verdict, a search that keeps most files and one that keeps none,
    // and every file sorted by duration (the whole list, filtered then sorted).
    var filters = VERDICTS.map(function (v) { return ["verdict", v]; }).concat(
      [["search", "a"], ["search", "zzzz"], ["sort", "6"]]);
    for (var round = 0; round < 7; round++) {
      filters.forEach(function (f, i) {
        var which = filters[(i + round) % filters.length];
        state.verdict = ""; state.search = ""; state.sort = "";
        state[which[0]] = which[0] === "sort" ? Number(which[1]) : which[1];
        var start = performance.now();
        applyFilter();
        // The rows laid out too, not only put in the document.
        spacer.lastChild && spacer.lastChild.getBoundingClientRect();
        var name = which.join(":");
        (times[name] = times[name] || []).push(performance.now() - start);
      });
    }
    var medians = {};
    for (var name in times) {
      var t = times[name].sort(function (a, b) { return a - b; });
      medians[name] = Math.round(t[Math.floor(t.length / 2)] * 100) / 100;
    }
    out.textContent = JSON.stringify({
      errors: window.pageErrors, files: files.length, readyMs: Math.round(readyMs), medianMs: medians,
    });
  }
})();
