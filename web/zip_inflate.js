// ZIP archives among the game's files (Exult's INITGAME.DAT and saved
// games) with their deflated members inflated, in the workers (it runs in
// their Blob before worker.js), by the browser's own
// DecompressionStream and stored in place: the renderer's module reads
// stored archives (world/files/zip_stored.cpp), judging every member as the
// tools do. Only the inflating happens here; whatever cannot be inflated
// within the bounds the tools hold is passed on as it is, for the module to
// refuse with the tools' own words.
(function () {
  'use strict';

  var endSignature = 0x06054b50, directorySignature = 0x02014b50, localSignature = 0x04034b50;
  var longestComment = 65535;
  // The tools' bounds (world/files/zip_archive.h), and deflate's most bytes
  // out for a byte in.
  var mostMembers = 4096, largestMemberBytes = 64 * 1024 * 1024, mostTotalBytes = 512 * 1024 * 1024;
  var mostDeflateRatio = 1032, deflateSlackBytes = 64;

  // The files that may be archives: INITGAME.DAT (STATIC's or a patch
  // folder's, packed as STATIC's), a saved game chosen as one file, and the
  // saves whose details the chooser asks for (SAVES/n, worker.js).
  function mayBeArchive(path) {
    return /(^|\/)INITGAME\.DAT$/i.test(path) || path === 'GAMEDAT' || /^SAVES\/[0-9]+$/.test(path);
  }

  // The bytes of stream, or null when they are more than most.
  function readAtMost(stream, most) {
    var reader = stream.getReader();
    var parts = [], length = 0;
    function next() {
      return reader.read().then(function (step) {
        if (step.done) {
          var out = new Uint8Array(length), at = 0;
          parts.forEach(function (p) { out.set(p, at); at += p.length; });
          return out;
        }
        length += step.value.length;
        if (length > most) {
          reader.cancel();
          return null;
        }
        parts.push(step.value);
        return next();
      });
    }
    return next();
  }

  // The inflated bytes of a raw deflate stream of size bytes, or null.
  function inflate(compressed, size) {
    if (typeof DecompressionStream === 'undefined') return Promise.resolve(null);
    var stream = new Blob([compressed]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return readAtMost(stream, size).then(function (bytes) {
      return bytes && bytes.length === size ? bytes : null;
    }, function () { return null; });
  }

  // The archive's entries as the central directory lists them, or null when
  // it cannot be read (the module says why).
  function entriesOf(bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var end = -1;
    for (var at = bytes.length - 22; at >= 0 && at >= bytes.length - 22 - longestComment; --at) {
      if (view.getUint32(at, true) === endSignature) { end = at; break; }
    }
    if (end < 0) return null;
    var count = view.getUint16(end + 10, true);
    var directoryBytes = view.getUint32(end + 12, true);
    var directory = end - directoryBytes;
    if (count > mostMembers || directory < 0 || directory < view.getUint32(end + 16, true))
      return null;
    var shift = directory - view.getUint32(end + 16, true);
    var entries = [];
    for (var i = 0, e = directory; i < count; ++i) {
      if (e + 46 > end || view.getUint32(e, true) !== directorySignature) return null;
      var nameBytes = view.getUint16(e + 28, true);
      var next = e + 46 + nameBytes + view.getUint16(e + 30, true) + view.getUint16(e + 32, true);
      var local = view.getUint32(e + 42, true) + shift;
      if (next > end || local + 30 > directory || view.getUint32(local, true) !== localSignature)
        return null;
      var data = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      var compressed = view.getUint32(e + 20, true);
      if (data + compressed > directory) return null;
      entries.push({
        versionMade: view.getUint16(e + 4, true), flags: view.getUint16(e + 8, true),
        method: view.getUint16(e + 10, true), time: view.getUint32(e + 12, true),
        crc: view.getUint32(e + 16, true), compressed: compressed, size: view.getUint32(e + 24, true),
        name: bytes.subarray(e + 46, e + 46 + nameBytes), local: local,
        data: bytes.subarray(data, data + compressed)
      });
      e = next;
    }
    return entries;
  }

  // The archive written again with every member it could inflate stored,
  // what came before it (Exult's title) kept; the bytes as they were when it
  // cannot be read.
  function storeArchive(bytes) {
    var entries = entriesOf(bytes);
    if (!entries) return Promise.resolve(bytes);
    var total = 0;
    return Promise.all(entries.map(function (entry) {
      var inflatable = entry.method === 8 && !(entry.flags & 1) && entry.size <= largestMemberBytes &&
          entry.size <= entry.compressed * mostDeflateRatio + deflateSlackBytes &&
          (total += entry.size) <= mostTotalBytes;
      return inflatable ? inflate(entry.data, entry.size) : Promise.resolve(null);
    })).then(function (inflated) {
      if (!inflated.some(function (b) { return b; })) return bytes;
      var title = Math.min.apply(null, entries.map(function (e) { return e.local; }));
      var parts = [bytes.subarray(0, title)], at = title, directory = [];
      entries.forEach(function (entry, i) {
        var data = inflated[i] || entry.data;
        var method = inflated[i] ? 0 : entry.method;
        // Sizes and CRC in the header, none after the data.
        var flags = entry.flags & ~8;
        var head = new DataView(new ArrayBuffer(30));
        head.setUint32(0, localSignature, true);
        head.setUint16(4, 20, true);
        head.setUint16(6, flags, true);
        head.setUint16(8, method, true);
        head.setUint32(10, entry.time, true);
        head.setUint32(14, entry.crc, true);
        head.setUint32(18, data.length, true);
        head.setUint32(22, entry.size, true);
        head.setUint16(26, entry.name.length, true);
        var listed = new DataView(new ArrayBuffer(46));
        listed.setUint32(0, directorySignature, true);
        listed.setUint16(4, entry.versionMade, true);
        listed.setUint16(6, 20, true);
        listed.setUint16(8, flags, true);
        listed.setUint16(10, method, true);
        listed.setUint32(12, entry.time, true);
        listed.setUint32(16, entry.crc, true);
        listed.setUint32(20, data.length, true);
        listed.setUint32(24, entry.size, true);
        listed.setUint16(28, entry.name.length, true);
        listed.setUint32(42, at, true);
        directory.push(new Uint8Array(listed.buffer), entry.name);
        parts.push(new Uint8Array(head.buffer), entry.name, data);
        at += 30 + entry.name.length + data.length;
      });
      var directoryBytes = directory.reduce(function (n, p) { return n + p.length; }, 0);
      var end = new DataView(new ArrayBuffer(22));
      end.setUint32(0, endSignature, true);
      end.setUint16(8, entries.length, true);
      end.setUint16(10, entries.length, true);
      end.setUint32(12, directoryBytes, true);
      end.setUint32(16, at, true);
      parts = parts.concat(directory, [new Uint8Array(end.buffer)]);
      var out = new Uint8Array(at + directoryBytes + 22), put = 0;
      parts.forEach(function (p) { out.set(p, put); put += p.length; });
      return out;
    });
  }

  // The files, [{ path, bytes }], with each archive among them stored: a
  // promise of a new list, the other files as they were.
  function storeArchives(files) {
    return Promise.all(files.map(function (file) {
      if (!mayBeArchive(file.path)) return file;
      return storeArchive(file.bytes).then(function (bytes) {
        return bytes === file.bytes ? file : { path: file.path, bytes: bytes };
      });
    }));
  }

  self.VantrelZipInflate = { storeArchives: storeArchives };
})();
