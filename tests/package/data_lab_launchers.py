"""A stand-in data lab statistics package, its archive and the launcher of the statistics script
over it."""

import io
import tarfile

from editions import BUILD


STAND_IN_PACKAGE = {
    "lumq_media_dcr/__init__.py": "from . import data_lab, utils\n",
    "lumq_media_dcr/utils.py": "def get_spark_config(files):\n    return [['spark.inputs', ','.join(files)]]\n",
    "lumq_media_dcr/data_lab/__init__.py": '''import json


class Config:
    def __init__(self, dataset_users, dataset_embeddings=None, dataset_demographics=None, dataset_segments=None):
        self.dataset_users, self.dataset_embeddings = dataset_users, dataset_embeddings
        self.dataset_demographics, self.dataset_segments = dataset_demographics, dataset_segments

    @classmethod
    def load(cls, path):
        with open(path) as file:
            return cls(**json.load(file))


def compute_statistics(output_dir, ss, config):
    return {"output_dir": output_dir, "session": ss, "users": config.dataset_users["path"]}
''',
}


def tar_gz(members):
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w:gz") as archive:
        for name, text in members.items():
            content = text.encode()
            info = tarfile.TarInfo(name)
            info.size = len(content)
            archive.addfile(info, io.BytesIO(content))
    return data.getvalue()


def launcher(version):
    return (BUILD / "resources" / "data_lab" / version / "publisher_data_statistics.py").read_text()
