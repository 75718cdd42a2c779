"""The media rooms' and data labs' analytics on Spark. Importing the package imports every module."""
from .ingest import *  # noqa: F401,F403
from .error import *  # noqa: F401,F403
from .activation import *  # noqa: F401,F403
from .score_users import *  # noqa: F401,F403
from .insights import *  # noqa: F401,F403
from .ingest import *  # noqa: F401,F403
from .relevant_users import *  # noqa: F401,F403
from .overlap import *  # noqa: F401,F403
from .retarget import *  # noqa: F401,F403
from .model_quality import *  # noqa: F401,F403
from .logger import *  # noqa: F401,F403
from .config import *  # noqa: F401,F403
from . import insights_pandas, timing, data_lab, utils  # noqa: F401
