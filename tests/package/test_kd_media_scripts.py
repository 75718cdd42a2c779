"""Every name a KD media room's run script takes from the package (`lumq.` ...) exists in the
package edition of its compute version, and every call binds the keywords the script passes."""

import ast
import inspect
import unittest

from editions import BUILD
from kd_package import import_edition

SCRIPTS = BUILD / "resources" / "kd_media"


def package_uses(source):
    """(dotted name, (positional count, keywords) or None for a plain reference, line) of every
    `lumq.` chain."""
    tree = ast.parse(source)
    called = {id(node.func): node for node in ast.walk(tree) if isinstance(node, ast.Call)}
    uses = []
    for node in ast.walk(tree):
        if not isinstance(node, ast.Attribute) or isinstance(getattr(node, "_parent", None), ast.Attribute):
            continue
        chain, inner = [], node
        while isinstance(inner, ast.Attribute):
            chain.append(inner.attr)
            inner = inner.value
        if isinstance(inner, ast.Name) and inner.id == "lumq":
            call = called.get(id(node))
            arguments = (len(call.args), [k.arg for k in call.keywords]) if call else None
            uses.append((".".join(reversed(chain)), arguments, node.lineno))
        for child in ast.iter_child_nodes(node):
            child._parent = node
    return uses


class ScriptNamesTest(unittest.TestCase):
    def test_every_package_name_a_script_uses_exists_with_its_keywords(self):
        versions = sorted(p.name for p in SCRIPTS.iterdir() if p.is_dir() and p.name.startswith("v"))
        self.assertIn("v0", versions)
        for version in versions:
            lumq = import_edition(f"kd_media_{version}")
            scripts = sorted((SCRIPTS / version).glob("*.py"))
            checked = 0
            for script in scripts:
                for name, arguments, line in package_uses(script.read_text()):
                    with self.subTest(script=f"{version}/{script.name}:{line}", name=name):
                        target = lumq
                        for part in name.split("."):
                            self.assertTrue(hasattr(target, part), f"lumq.{name}")
                            target = getattr(target, part)
                        if arguments is not None:
                            positional, keywords = arguments
                            inspect.signature(target).bind_partial(*[None] * positional,
                                                                   **{k: None for k in keywords})
                        checked += 1
            self.assertGreater(checked, 0, version)
        import_edition("kd_media_v0")


if __name__ == "__main__":
    unittest.main()
