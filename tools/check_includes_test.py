#!/usr/bin/env python3
"""The include checker refuses each kind of fault with one line naming the place and the rule, and
passes a tree that keeps to its table. Each case is a small tree of its own."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

TABLE = textwrap.dedent("""\
    # a small graph
    library glm: glm::glm | glm/*
    library sdl_mixer: SDL2_mixer::SDL2_mixer | SDL_mixer.h SDL2/SDL_mixer.h
    library sdl: SDL2::SDL2 | SDL.h SDL_*.h SDL2/*
    library json: nlohmann_json::nlohmann_json | nlohmann/*
    library recast: RecastNavigation::Detour | Recast*.h Detour*.h
    module core: | glm
    module nav: core | recast
    module audio: core | sdl
    module ui: core
    module game: core nav ui
    module apps: core game | sdl
""")

# A tree that keeps to TABLE: own headers, listed modules, listed libraries, a header next to its file.
CLEAN = {
    "engine/core/Math.h": "#pragma once\n#include <glm/glm.hpp>\n#include <vector>\n",
    "engine/core/Math.cpp": '#include "engine/core/Math.h"\n',
    "engine/nav/World.cpp": '#include "engine/core/Math.h"\n#include <DetourCrowd.h>\n#include <cmath>\n',
    "engine/audio/Mixer.cpp": '#include <SDL.h>\n#include "engine/core/Math.h"\n',
    "engine/ui/Button.h": '#pragma once\n#include "engine/core/Math.h"\n',
    "game/cannon/Cannon.cpp": '#include "engine/nav/World.h"\n#include "engine/ui/Button.h"\n#include "game/cannon/Aim.h"\n',
    "game/cannon/Aim.h": "#pragma once\n",
    "engine/nav/World.h": "#pragma once\n",
    "apps/fortfall/Main.cpp": '#include "Loop.h"\n#include "game/cannon/Aim.h"\n#include <SDL.h>\n',
    "apps/fortfall/Loop.h": "#pragma once\n",
    # Only engine/, game/ and apps/ are checked: tests may include anything.
    "tests/engine/core/math_test.cpp": '#include <SDL.h>\n#include "game/cannon/Aim.h"\n',
}


class CheckIncludesTest(unittest.TestCase):
    def check(self, changes=None, table=TABLE):
        files = dict(CLEAN)
        files.update(changes or {})
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "cmake"))
            with open(os.path.join(root, "cmake", "modules.txt"), "w") as f:
                f.write(table)
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
            return check_includes.check(root, os.path.join(root, "cmake", "modules.txt"))

    def test_a_tree_that_keeps_to_its_table_passes(self):
        self.assertEqual(self.check(), [])

    def test_each_wrong_include_is_one_line_with_its_place_and_rule(self):
        cases = [
            ("an engine module including gameplay",
             {"engine/core/Random.cpp": '#include <cstdint>\n#include "game/cannon/Aim.h"\n'},
             "engine/core/Random.cpp:2: core may not include game/cannon/Aim.h (module game): "
             "core depends on no module (cmake/modules.txt:7)"),
            ("a module including one it does not list",
             {"engine/ui/Panel.cpp": '#include "engine/nav/World.h"\n'},
             "engine/ui/Panel.cpp:1: ui may not include engine/nav/World.h (module nav): "
             "ui depends on core only (cmake/modules.txt:10)"),
            ("a lower module including a higher one",
             {"engine/core/Math.cpp": '#include "engine/core/Math.h"\n#include "engine/ui/Button.h"\n'},
             "engine/core/Math.cpp:2: core may not include engine/ui/Button.h (module ui): "
             "core depends on no module (cmake/modules.txt:7)"),
            ("a relative path out of the module",
             {"engine/core/Log.cpp": '#include "../../game/cannon/Aim.h"\n'},
             "engine/core/Log.cpp:1: core may not include game/cannon/Aim.h (module game): "
             "core depends on no module (cmake/modules.txt:7)"),
            ("gameplay including SDL",
             {"game/cannon/Sound.cpp": "#include <SDL.h>\n"},
             "game/cannon/Sound.cpp:1: game may not include <SDL.h> (library sdl): gameplay reaches SDL, GL, "
             "Recast/Detour, SQLite and JSON only through the engine"),
            ("gameplay including JSON",
             {"game/flow/Save.cpp": "#include <nlohmann/json.hpp>\n"},
             "game/flow/Save.cpp:1: game may not include <nlohmann/json.hpp> (library json): gameplay "
             "reaches SDL, GL, Recast/Detour, SQLite and JSON only through the engine"),
            ("gameplay including Detour",
             {"game/units/Agent.h": "#pragma once\n#include <DetourCrowd.h>\n"},
             "game/units/Agent.h:2: game may not include <DetourCrowd.h> (library recast): gameplay reaches "
             "SDL, GL, Recast/Detour, SQLite and JSON only through the engine"),
            ("a library header that belongs to a more specific library than the one listed",
             {"engine/audio/Music.cpp": "#include <SDL2/SDL_mixer.h>\n"},
             "engine/audio/Music.cpp:1: audio may not include <SDL2/SDL_mixer.h> (library sdl_mixer): "
             "audio uses sdl (cmake/modules.txt:9)"),
            ("engine code including test code",
             {"engine/ui/Draw.cpp": '#include "tests/engine/core/math_test.cpp"\n'},
             "engine/ui/Draw.cpp:1: ui may not include tests/engine/core/math_test.cpp: engine, game and app "
             "code include no test, benchmark or tool code"),
            ("a quoted include that is no header of the repository",
             {"engine/ui/Text.cpp": '#include "SDL_ttf.h"\n'},
             'engine/ui/Text.cpp:1: "SDL_ttf.h" is no header of this repository (libraries are included '
             "with <...>)"),
            ("an engine folder the table does not know",
             {"engine/net/Socket.cpp": '#include "engine/core/Math.h"\n'},
             "engine/net: a module with no line in cmake/modules.txt"),
        ]
        for what, changes, fault in cases:
            with self.subTest(what):
                self.assertEqual(self.check(changes), [fault])

    def test_a_table_with_a_cycle_or_a_forbidden_grant_is_refused_at_its_line(self):
        cases = [
            ("a module depending on one below it",
             TABLE.replace("module core: | glm", "module core: ui | glm"),
             "cmake/modules.txt:7: core depends on ui, which is not a module listed above it "
             "(the graph must have no cycle)"),
            ("gameplay granted SDL",
             TABLE.replace("module game: core nav ui", "module game: core nav ui | sdl"),
             "cmake/modules.txt:11: game may not use sdl: gameplay reaches SDL, GL, Recast/Detour, SQLite and "
             "JSON only through the engine"),
            ("a library nobody declared",
             TABLE.replace("module ui: core", "module ui: core | freetype"),
             "cmake/modules.txt:10: ui uses freetype, which is not a library listed above it"),
            ("a line of another shape",
             TABLE + "core -> nav\n",
             'cmake/modules.txt:13: expected "module NAME: modules | libraries" or "library NAME: targets | '
             'headers"'),
        ]
        for what, table, fault in cases:
            with self.subTest(what):
                self.assertEqual(self.check(table=table), [fault])

    def test_the_tool_prints_each_fault_and_fails(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "cmake"))
            os.makedirs(os.path.join(root, "engine", "core"))
            with open(os.path.join(root, "cmake", "modules.txt"), "w") as f:
                f.write("module core:\nmodule game: core\nmodule apps: game\n")
            os.makedirs(os.path.join(root, "game"))
            os.makedirs(os.path.join(root, "apps"))
            with open(os.path.join(root, "engine", "core", "A.cpp"), "w") as f:
                f.write('#include "game/B.h"\n')
            with open(os.path.join(root, "game", "B.h"), "w") as f:
                f.write("#pragma once\n#include <SDL.h>\n")  # SDL is no library of this table: not checked
            tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")
            run = subprocess.run([sys.executable, tool, "--root", root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertEqual(run.stdout.splitlines(), [
                "engine/core/A.cpp:1: core may not include game/B.h (module game): core depends on no module "
                "(cmake/modules.txt:1)"])


if __name__ == "__main__":
    unittest.main()
