// A stand-in for the Google Maps API version 2 loader, served in place of the real script by the
// reader checks and the screenshot script, so that our page runs in a real browser offline.
// It implements only what the page calls, draws the markers and the line on a plain canvas (no
// tiles), and records every call in window.__standin for the checks to read.
(function () {
  'use strict';

  var log = {
    calls: [],        // every API call in order: {name, t, ...}
    overlays: [],     // what addOverlay received: markers and lines
    controls: [],     // names of the controls added
    infoWindows: [],  // every information window opened: {lat, lng, text or html}
    downloads: [],    // every GDownloadUrl: {url, resolved, status, done}
    maps: 0,
    unloads: 0
  };
  window.__standin = log;

  function now() { return performance.now(); }
  function record(name, extra) {
    var entry = { name: name, t: now() };
    if (extra) for (var k in extra) entry[k] = extra[k];
    log.calls.push(entry);
    return entry;
  }

  // --- Events ------------------------------------------------------------------------------
  var GEvent = {
    addListener: function (source, event, handler) {
      record('GEvent.addListener', { event: event, source: kindOf(source) });
      if (!source || typeof handler !== 'function') throw new Error('GEvent.addListener: bad arguments');
      var all = source.__listeners || (source.__listeners = {});
      (all[event] || (all[event] = [])).push(handler);
      return { source: source, event: event, handler: handler };
    },
    trigger: function (source, event) {
      var args = Array.prototype.slice.call(arguments, 2);
      var handlers = (source.__listeners && source.__listeners[event]) || [];
      for (var i = 0; i < handlers.length; i++) handlers[i].apply(source, args);
    }
  };

  function kindOf(o) {
    if (o instanceof GMap2) return 'GMap2';
    if (o instanceof GMarker) return 'GMarker';
    return typeof o;
  }

  // --- Positions ---------------------------------------------------------------------------
  function GLatLng(lat, lng) {
    this.y = Number(lat);
    this.x = Number(lng);
  }
  GLatLng.prototype.lat = function () { return this.y; };
  GLatLng.prototype.lng = function () { return this.x; };
  GLatLng.prototype.toString = function () { return '(' + this.y + ', ' + this.x + ')'; };
  GLatLng.prototype.equals = function (o) { return o && o.y === this.y && o.x === this.x; };

  function plain(latlng) {
    if (!(latlng instanceof GLatLng)) throw new Error('expected a GLatLng, got ' + latlng);
    return { lat: latlng.y, lng: latlng.x };
  }

  // Web Mercator: pixel coordinates of the whole world at a zoom level.
  function worldPixel(lat, lng, zoom) {
    var size = 256 * Math.pow(2, zoom);
    var s = Math.sin(lat * Math.PI / 180);
    s = Math.min(Math.max(s, -0.9999), 0.9999);
    return {
      x: (lng + 180) / 360 * size,
      y: (0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)) * size
    };
  }
  function worldLatLng(x, y, zoom) {
    var size = 256 * Math.pow(2, zoom);
    var lng = x / size * 360 - 180;
    var n = Math.PI - 2 * Math.PI * y / size;
    var lat = 180 / Math.PI * Math.atan(0.5 * (Math.exp(n) - Math.exp(-n)));
    return new GLatLng(lat, lng);
  }

  // --- Overlays and controls ---------------------------------------------------------------
  function GMarker(latlng) {
    this.point = latlng;
    record('GMarker', plain(latlng));
  }
  GMarker.prototype.getLatLng = function () { return this.point; };
  GMarker.prototype.getPoint = function () { return this.point; };
  GMarker.prototype.openInfoWindowHtml = function (html) {
    var at = plain(this.point);
    record('GMarker.openInfoWindowHtml', { html: String(html), lat: at.lat, lng: at.lng });
    log.infoWindows.push({ lat: at.lat, lng: at.lng, html: String(html) });
    if (this.map) {
      this.map.infoWindow = { point: this.point, text: String(html).replace(/<br\s*\/?>/gi, '\n').replace(/<[^>]*>/g, '') };
      this.map.draw();
    }
  };

  function GPolyline(points) {
    if (!points || typeof points.length !== 'number') throw new Error('GPolyline: expected an array of GLatLng');
    this.points = Array.prototype.slice.call(points);
    record('GPolyline', { count: this.points.length });
  }

  function GSmallMapControl() { this.kind = 'GSmallMapControl'; record('GSmallMapControl'); }
  function GMapTypeControl() { this.kind = 'GMapTypeControl'; record('GMapTypeControl'); }

  // --- The map -----------------------------------------------------------------------------
  function GMap2(container) {
    record('GMap2', { id: container && container.id });
    if (!container || !container.appendChild) throw new Error('GMap2: no container element');
    log.maps++;
    this.container = container;
    this.overlays = [];
    this.controls = [];
    this.center = null;
    this.zoom = 1;
    this.infoWindow = null;
    var canvas = document.createElement('canvas');
    canvas.width = container.clientWidth || 256;
    canvas.height = container.clientHeight || 256;
    canvas.style.display = 'block';
    canvas.style.cursor = 'move';
    container.appendChild(canvas);
    this.canvas = canvas;
    log.size = { width: canvas.width, height: canvas.height };
    log.map = this;
    this.listenToMouse();
  }

  GMap2.prototype.setCenter = function (latlng, zoom) {
    var at = plain(latlng);
    record('setCenter', { lat: at.lat, lng: at.lng, zoom: zoom });
    this.center = latlng;
    if (zoom !== undefined) this.zoom = zoom;
    this.draw();
    GEvent.trigger(this, 'moveend');
  };
  GMap2.prototype.panTo = function (latlng) {
    var at = plain(latlng);
    record('panTo', { lat: at.lat, lng: at.lng });
    this.center = latlng;
    this.draw();
    GEvent.trigger(this, 'moveend');
  };
  GMap2.prototype.getCenter = function () {
    record('getCenter');
    if (!this.center) throw new Error('getCenter before setCenter');
    return new GLatLng(this.center.y, this.center.x);
  };
  GMap2.prototype.getZoom = function () { return this.zoom; };
  GMap2.prototype.addControl = function (control) {
    record('addControl', { control: control && control.kind });
    log.controls.push(control && control.kind);
    this.controls.push(control);
    this.draw();
  };
  GMap2.prototype.addOverlay = function (overlay) {
    var entry;
    if (overlay instanceof GMarker) {
      var click = (overlay.__listeners && overlay.__listeners.click) || [];
      entry = { kind: 'marker', lat: overlay.point.y, lng: overlay.point.x, clickable: click.length > 0 };
    } else if (overlay instanceof GPolyline) {
      entry = { kind: 'line', points: overlay.points.map(plain) };
    } else {
      throw new Error('addOverlay: not an overlay');
    }
    record('addOverlay', { kind: entry.kind });
    overlay.map = this;
    overlay.index = log.overlays.length;
    log.overlays.push(entry);
    this.overlays.push(overlay);
    this.draw();
  };
  GMap2.prototype.openInfoWindow = function (latlng, node) {
    var at = plain(latlng);
    var text = node && node.nodeType ? node.textContent : String(node);
    record('openInfoWindow', { lat: at.lat, lng: at.lng, text: text });
    log.infoWindows.push({ lat: at.lat, lng: at.lng, text: text });
    this.infoWindow = { point: latlng, text: text };
    this.draw();
  };

  // Canvas pixel of a position, with the centre in the middle of the map.
  GMap2.prototype.toPixel = function (latlng) {
    var c = worldPixel(this.center.y, this.center.x, this.zoom);
    var p = worldPixel(latlng.y, latlng.x, this.zoom);
    return { x: p.x - c.x + this.canvas.width / 2, y: p.y - c.y + this.canvas.height / 2 };
  };

  // Dragging moves the centre and ends with "moveend"; a click without a move goes to the topmost
  // marker under the pointer that has a click listener, as on the real map.
  GMap2.prototype.listenToMouse = function () {
    var map = this, start = null;
    this.canvas.addEventListener('mousedown', function (e) {
      if (!map.center) return;
      start = { x: e.clientX, y: e.clientY, center: worldPixel(map.center.y, map.center.x, map.zoom), moved: false };
      e.preventDefault();
    });
    window.addEventListener('mousemove', function (e) {
      if (!start) return;
      var dx = e.clientX - start.x, dy = e.clientY - start.y;
      if (dx === 0 && dy === 0) return;
      start.moved = true;
      map.center = worldLatLng(start.center.x - dx, start.center.y - dy, map.zoom);
      map.draw();
    });
    window.addEventListener('mouseup', function (e) {
      if (!start) return;
      var s = start;
      start = null;
      if (s.moved) {
        record('drag', { lat: map.center.y, lng: map.center.x });
        GEvent.trigger(map, 'moveend');
        return;
      }
      var rect = map.canvas.getBoundingClientRect();
      var x = e.clientX - rect.left, y = e.clientY - rect.top;
      for (var i = map.overlays.length - 1; i >= 0; i--) {
        var o = map.overlays[i];
        if (!(o instanceof GMarker) || !(o.__listeners && o.__listeners.click)) continue;
        var p = map.toPixel(o.point);
        if (Math.abs(x - p.x) <= 8 && y <= p.y + 2 && y >= p.y - 26) {
          record('click', { overlay: o.index });
          GEvent.trigger(o, 'click');
          return;
        }
      }
    });
  };

  // Page coordinates of an overlay marker's pin head, for a checker that clicks it.
  log.pinOf = function (overlayIndex) {
    var map = log.map, o = map.overlays[overlayIndex];
    var p = map.toPixel(o.point), rect = map.canvas.getBoundingClientRect();
    return { x: rect.left + p.x, y: rect.top + p.y - 16 };
  };

  GMap2.prototype.draw = function () {
    var ctx = this.canvas.getContext('2d'), w = this.canvas.width, h = this.canvas.height;
    ctx.fillStyle = '#f3f0e6';
    ctx.fillRect(0, 0, w, h);
    if (!this.center) return;
    var map = this;

    // A grid every 256 pixels, fixed to the world so that a drag shows the move.
    var c = worldPixel(this.center.y, this.center.x, this.zoom);
    ctx.strokeStyle = '#dedad0';
    ctx.lineWidth = 1;
    for (var gx = -((c.x - w / 2) % 256); gx < w; gx += 256) { ctx.beginPath(); ctx.moveTo(gx + 0.5, 0); ctx.lineTo(gx + 0.5, h); ctx.stroke(); }
    for (var gy = -((c.y - h / 2) % 256); gy < h; gy += 256) { ctx.beginPath(); ctx.moveTo(0, gy + 0.5); ctx.lineTo(w, gy + 0.5); ctx.stroke(); }

    this.overlays.forEach(function (o) {
      if (!(o instanceof GPolyline) || o.points.length === 0) return;
      ctx.strokeStyle = 'rgba(0, 0, 255, 0.6)';
      ctx.lineWidth = 5;
      ctx.lineJoin = 'round';
      ctx.beginPath();
      o.points.forEach(function (pt, i) {
        var p = map.toPixel(pt);
        if (i === 0) ctx.moveTo(p.x, p.y); else ctx.lineTo(p.x, p.y);
      });
      ctx.stroke();
    });

    this.overlays.forEach(function (o) {
      if (!(o instanceof GMarker)) return;
      var p = map.toPixel(o.point), info = !!(o.__listeners && o.__listeners.click);
      ctx.fillStyle = info ? '#f28c00' : '#e0302a';
      ctx.strokeStyle = '#7a1410';
      ctx.lineWidth = 1;
      ctx.beginPath();
      ctx.moveTo(p.x, p.y);
      ctx.lineTo(p.x - 6, p.y - 14);
      ctx.arc(p.x, p.y - 16, 6.5, Math.PI * 0.85, Math.PI * 0.15, false);
      ctx.closePath();
      ctx.fill();
      ctx.stroke();
      ctx.fillStyle = '#ffffff';
      ctx.beginPath();
      ctx.arc(p.x, p.y - 16, 2.2, 0, Math.PI * 2);
      ctx.fill();
    });

    if (this.infoWindow) {
      var lines = this.infoWindow.text.split('\n');
      ctx.font = '13px sans-serif';
      var bw = 20 + Math.max.apply(null, lines.map(function (l) { return ctx.measureText(l).width; }));
      var bh = 14 + lines.length * 17;
      var a = map.toPixel(this.infoWindow.point);
      var bx = a.x - bw / 2, by = a.y - 34 - bh;
      ctx.fillStyle = '#ffffff';
      ctx.strokeStyle = '#888888';
      ctx.beginPath();
      ctx.rect(bx, by, bw, bh);
      ctx.moveTo(a.x - 8, by + bh);
      ctx.lineTo(a.x, a.y - 22);
      ctx.lineTo(a.x + 8, by + bh);
      ctx.fill();
      ctx.stroke();
      ctx.fillStyle = '#222222';
      lines.forEach(function (l, i) { ctx.fillText(l, bx + 10, by + 20 + i * 17); });
    }

    this.controls.forEach(function (control) {
      ctx.font = '12px sans-serif';
      if (control.kind === 'GSmallMapControl') {
        ['+', '\u2212'].forEach(function (label, i) {
          ctx.fillStyle = '#ffffff';
          ctx.strokeStyle = '#888888';
          ctx.fillRect(10, 10 + i * 24, 20, 20);
          ctx.strokeRect(10.5, 10.5 + i * 24, 20, 20);
          ctx.fillStyle = '#222222';
          ctx.fillText(label, 16, 25 + i * 24);
        });
      } else if (control.kind === 'GMapTypeControl') {
        ['Map', 'Satellite', 'Hybrid'].forEach(function (label, i) {
          var x = w - 210 + i * 68;
          ctx.fillStyle = i === 0 ? '#ffffff' : '#eeeeee';
          ctx.strokeStyle = '#888888';
          ctx.fillRect(x, 10, 64, 20);
          ctx.strokeRect(x + 0.5, 10.5, 64, 20);
          ctx.fillStyle = '#222222';
          ctx.fillText(label, x + 8, 25);
        });
      }
    });

    ctx.font = '11px sans-serif';
    ctx.fillStyle = '#777777';
    ctx.fillText('stand-in map (no tiles), zoom ' + this.zoom, 8, h - 8);
  };

  // --- Loading the marker file -------------------------------------------------------------
  function GDownloadUrl(url, onload) {
    var entry = { url: String(url), resolved: null, status: null, done: false };
    record('GDownloadUrl', { url: entry.url });
    log.downloads.push(entry);
    var xhr = new XMLHttpRequest();
    xhr.open('GET', url, true);
    xhr.onreadystatechange = function () {
      if (xhr.readyState !== 4) return;
      entry.resolved = xhr.responseURL;
      entry.status = xhr.status;
      try {
        onload(xhr.responseText, xhr.status);
      } finally {
        entry.done = true;
      }
    };
    xhr.send(null);
  }

  var GXml = {
    parse: function (text) {
      var doc = new DOMParser().parseFromString(String(text), 'text/xml');
      var failed = doc.getElementsByTagName('parsererror').length > 0;
      record('GXml.parse', { root: doc.documentElement && doc.documentElement.nodeName, failed: failed });
      return doc;
    }
  };

  function GBrowserIsCompatible() { record('GBrowserIsCompatible'); return true; }
  function GUnload() { record('GUnload'); log.unloads++; }

  var api = {
    GMap2: GMap2, GLatLng: GLatLng, GMarker: GMarker, GPolyline: GPolyline, GDownloadUrl: GDownloadUrl,
    GXml: GXml, GEvent: GEvent, GSmallMapControl: GSmallMapControl, GMapTypeControl: GMapTypeControl,
    GBrowserIsCompatible: GBrowserIsCompatible, GUnload: GUnload
  };
  for (var name in api) window[name] = api[name];
})();
