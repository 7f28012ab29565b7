// What the game asks of the browser, for emscripten's --js-library: the save on IndexedDB, opening an
// address in a new tab, the device's memory and network.
mergeInto(LibraryManager.library, {
  // The save folder (IDBFS, mounted and read in by the page before the game starts) is written back to
  // IndexedDB after every frame that changed a file in it, and when the page is hidden or left. One
  // write-back runs at a time; changes made meanwhile get one more after it.
  $FortfallSave: {
    folder: null,
    stamp: "",
    running: false,
    again: false,
    // Names, sizes and modification times of the folder's files: what changes with every write.
    currentStamp: function () {
      var parts = [];
      try {
        var names = FS.readdir(FortfallSave.folder);
        for (var i = 0; i < names.length; ++i) {
          if (names[i] === "." || names[i] === "..") continue;
          var st = FS.stat(FortfallSave.folder + "/" + names[i]);
          parts.push(names[i] + ":" + st.size + ":" + st.mtime.getTime());
        }
      } catch (e) {
        return "unreadable";
      }
      return parts.join("|");
    },
    sync: function () {
      if (FortfallSave.running) {
        FortfallSave.again = true;
        return;
      }
      FortfallSave.running = true;
      FortfallSave.stamp = FortfallSave.currentStamp();
      FS.syncfs(false, function (error) {
        FortfallSave.running = false;
        if (error) {
          console.error("save: cannot write the save to the browser's storage (" + error + ")");
          FortfallSave.stamp = "";  // try again after the next frame
        }
        if (FortfallSave.again) {
          FortfallSave.again = false;
          FortfallSave.sync();
        }
      });
    },
  },
  ff_web_save_watch__deps: ["$FortfallSave"],
  ff_web_save_watch: function (folder) {
    FortfallSave.folder = UTF8ToString(folder);
    FortfallSave.stamp = FortfallSave.currentStamp();
    var now = function () { FortfallSave.sync(); };
    window.addEventListener("pagehide", now);
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") now();
    });
  },
  ff_web_save_sync_if_changed__deps: ["$FortfallSave"],
  ff_web_save_sync_if_changed: function () {
    if (FortfallSave.folder === null) return 0;
    if (FortfallSave.currentStamp() === FortfallSave.stamp) return 0;
    FortfallSave.sync();
    return 1;
  },

  // A new tab, its page cut off from ours. False when the browser refused (a pop-up blocker).
  ff_web_open_url: function (url) {
    var tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) return 0;
    try { tab.opener = null; } catch (e) {}
    return 1;
  },

  // navigator.deviceMemory is in gigabytes, rounded by the browser (0.25 to 8); 0 where it is not told.
  ff_web_device_memory_mb: function () {
    var gb = typeof navigator !== "undefined" ? navigator.deviceMemory : undefined;
    return typeof gb === "number" && gb > 0 ? Math.round(gb * 1024) : 0;
  },

  // 0 offline, 1 on a mobile network (where the browser says so), 2 otherwise online.
  ff_web_reachability: function () {
    if (typeof navigator === "undefined" || navigator.onLine === false) return 0;
    var connection = navigator.connection;
    if (connection && connection.type === "cellular") return 1;
    return 2;
  },
});
